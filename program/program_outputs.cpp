/*
 * Writes a run's outputs while the machine reports it, passing each scan-out, event and trace line
 * on to the inner observer afterwards. Shots wait in one sorted list, and nextShot_ moves forward
 * through it, so a shot is tried once. WriteRemainingShots closes the run's pictures and clip, and
 * ShotFailed tells the whole result only after it.
 */
#include "program/program_outputs.h"

#include <algorithm>

#include "host_interface/png_writer.h"
#include "files/output_stream.h"
#include "kit/scan_out.h"
#include "program/event_log.h"
#include "run_format/key_script.h"

void WriteRunLines(OutputFiles& files, std::string_view lines) {
    if (files.runOut != nullptr) WriteWholeLines(files.runOut, lines, files.runOutFailure);
}

ProgramOutputs::ProgramOutputs(MachineObserver& inner, OutputFiles& files, std::vector<PendingShot> shots)
    : ObserverWrapper(inner), files_(files), shots_(std::move(shots)) {
    // writeDueShots stops at the first shot not yet due, so it needs this order; shots of the same
    // refresh keep the order they were given in.
    std::stable_sort(shots_.begin(), shots_.end(),
                     [](const PendingShot& a, const PendingShot& b) { return a.refresh < b.refresh; });
}

void ProgramOutputs::ScannedOut(int64_t lastRefresh, const VideoState& card) {
    writeDueShots(lastRefresh, card, false);
    if (clip_) clip_->Refresh(lastRefresh, card);
    inner().ScannedOut(lastRefresh, card);
}

void ProgramOutputs::Notice(const MachineEvent& event) {
    if (IsLogged(event)) Log(event.atNs, EventText(event));
    // Each key reaches the disk as it comes: a run killed at any moment
    // leaves its recording whole up to its last key.
    if (event.kind == MachineEvent::Kind::keyEntered) WriteRunLines(files_, KeyScriptEntryLine(event.atNs, event.key));
    inner().Notice(event);
}

void ProgramOutputs::TraceLine(std::string_view line) {
    // Lines can come with no trace file open, since Tracing is also true when only the inner
    // observer wants them.
    if (files_.trace != nullptr) {
        std::fwrite(line.data(), 1, line.size(), files_.trace);
        std::fputc('\n', files_.trace);
    }
    inner().TraceLine(line);
}

void ProgramOutputs::Log(int64_t ns, std::string_view what) {
    if (files_.log == nullptr) return;
    const std::string line = EventLogLine(ns, what);
    std::fputs(line.c_str(), files_.log);
    std::fputc('\n', files_.log);
}

void ProgramOutputs::WriteRemainingShots(const VideoState& card) {
    // With atEnd set the refresh is not compared, so 0 serves.
    writeDueShots(0, card, true);
    if (clip_ && !clip_->Finish(card)) shotFailed_ = true;
}

void ProgramOutputs::Abandon() {
    if (clip_) clip_->Abandon();
}

void ProgramOutputs::writeDueShots(int64_t lastRefresh, const VideoState& card, bool atEnd) {
    std::vector<uint32_t> picture;
    // With shots at 10, 12 and 30 and lastRefresh 12, the first two are written and nextShot_
    // rests at 2.
    while (nextShot_ < shots_.size() && (atEnd || shots_[nextShot_].refresh <= lastRefresh)) {
        // Scanned out only once a shot is due, then shared by the others due in this call.
        if (picture.empty()) picture = ScanOutPicture(card);
        const std::string& path = shots_[nextShot_++].path;
        std::string error;
        if (!WritePicturePng(path, picture.data(), &error)) {
            std::fprintf(stderr, "farrowick: cannot write picture '%s': %s\n", path.c_str(), error.c_str());
            shotFailed_ = true;
        }
    }
}
