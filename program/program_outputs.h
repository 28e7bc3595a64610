// What the program writes about a run, around its host: the event log
// (--log), the recording of the keys (--record), the ride's trace (--trace)
// the pictures at chosen times (--shot) and the clip (--clip).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host_interface/host.h"
#include "program/clip_output.h"

struct PendingShot {
    int64_t refresh = 0; // the refresh whose scan-out it captures
    std::string path;
};

struct OutputFiles {
    std::FILE* log = nullptr;
    std::FILE* runOut = nullptr; // written whole lines at a time (WriteWholeLines)
    std::FILE* trace = nullptr;
    int runOutFailure = 0; // the errno of the recording's first failed write
};

// A line of the recording (the head, a key, the end): written at once, and
// after a failed write, no more (files/output_stream.h).
void WriteRunLines(OutputFiles& files, std::string_view lines);

class ProgramOutputs : public ObserverWrapper {
public:
    // The files stay the caller's, and outlive this; shots are taken in order of their refresh.
    ProgramOutputs(MachineObserver& inner, OutputFiles& files, std::vector<PendingShot> shots);

    void ScannedOut(int64_t lastRefresh, const VideoState& card) override;
    void Notice(const MachineEvent& event) override;
    bool Tracing() override { return files_.trace != nullptr || inner().Tracing(); }
    void TraceLine(std::string_view line) override;

    // A line of the log that is the program's own (start, end).
    void Log(int64_t ns, std::string_view what);
    // The shots whose time never came get the last picture.
    void WriteRemainingShots(const VideoState& card);
    bool ShotFailed() const { return shotFailed_; }
    // A run stopped before its end: the clip is not written.
    void Abandon();
    // The clip, taken at the refreshes and finished with the remaining shots.
    void SetClip(std::unique_ptr<ClipOutput> clip) { clip_ = std::move(clip); }

private:
    void writeDueShots(int64_t lastRefresh, const VideoState& card, bool atEnd);

    OutputFiles& files_;
    std::vector<PendingShot> shots_;
    size_t nextShot_ = 0;
    bool shotFailed_ = false;
    std::unique_ptr<ClipOutput> clip_;
};
