/*
 * Keeps a run's keys as script text while it goes on, and on request writes that script into a
 * scratch folder for a headless clip run. The records are read once, at construction, because the
 * game may change the file later. JobFor changes nothing here, so it can be asked again at a later
 * endNs.
 */
#include "program/run_recording.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "files/safe_file.h"
#include "program/key_script.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t recordsLimit = 1 << 20;

// A new file in the job's own folder.
bool writeNew(const fs::path& path, const std::string& bytes) { return CreateNewFile(path.string(), bytes) == 0; }

// Milliseconds as the options take them, exact to the nanosecond.
std::string msText(int64_t ns) {
    char text[48];
    // The remainder is padded to six digits: 1'002'003 ns gives "1.002003".
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(ns / 1'000'000),
                  static_cast<long long>(ns % 1'000'000));
    return text;
}

} // namespace

RunRecording::RunRecording(MachineObserver& inner, double clockAtStart, std::string commandLine, const char* recordsFile)
    : ObserverWrapper(inner), clockLine_(KeyScriptClockLine(clockAtStart)), commandLine_(std::move(commandLine)) {
    if (recordsFile == nullptr) return;
    recordsFile_ = recordsFile;
    std::string bytes;
    bool more = false;
    // A file that fails to read or runs past the limit counts as no records, rather than being
    // kept in part.
    if (ReadBoundedFile(recordsFile_, bytes, recordsLimit, more) == 0 && !more) recordsAtStart_ = bytes;
}

void RunRecording::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::keyEntered) keyLines_ += KeyScriptEntryLine(event.atNs, event.key);
    ObserverWrapper::Notice(event);
}

std::string RunRecording::ScriptUpTo(int64_t endNs) const { return clockLine_ + keyLines_ + KeyScriptEndLine(endNs); }

ClipJob RunRecording::JobFor(int64_t fromNs, int64_t endNs, std::string& error) const {
    std::error_code ec;
    std::string name = (fs::temp_directory_path(ec) / "farrowick-clip-XXXXXX").string();
    // mkdtemp fills in the X's within name itself, so from here on name is the real folder.
    if (ec || ::mkdtemp(name.data()) == nullptr) {
        error = "cannot make a scratch folder for the clip";
        return {};
    }
    const fs::path folder = name;
    const fs::path script = folder / "run.keys";
    // Without the records as the run found them, the child's --dir writes a fresh file, as --dir did.
    if (!writeNew(script, ScriptUpTo(endNs)) ||
        (recordsAtStart_ && !writeNew(folder / recordsFile_, *recordsAtStart_))) {
        // The empty job returned names no folder for the caller to clear, so the half-filled one
        // goes here.
        fs::remove_all(folder, ec);
        error = "cannot write the clip's recording in " + name;
        return {};
    }
    ClipJob job;
    job.scratchFolder = name;
    job.args = {"--headless", "--dir", name, "--keys", script.string(), "--clip-from", msText(fromNs),
                "--clip-to", msText(endNs)};
    // The command line goes after "--" as a single argument, with its spaces kept.
    if (!commandLine_.empty()) job.args.insert(job.args.end(), {"--", commandLine_});
    return job;
}
