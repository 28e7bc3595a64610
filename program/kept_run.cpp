#include "program/kept_run.h"

#include <cstdio>

#include "run_format/key_script.h"

namespace {

// Milliseconds as the options take them, exact to the nanosecond.
std::string msText(int64_t ns) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%06lld", static_cast<long long>(ns / 1'000'000),
                  static_cast<long long>(ns % 1'000'000));
    return text;
}

} // namespace

KeptRun::KeptRun(MachineObserver& inner, double clockAtStart, const std::string& commandLine, const char* recordsFile,
                 const std::optional<std::string>& recordsAtStart)
    : ObserverWrapper(inner), headLines_(RunHeadLines(clockAtStart, commandLine, recordsAtStart)),
      // A game whose records did not read has none to replay from: its clip is refused.
      hasRecords_(recordsFile == nullptr || recordsAtStart.has_value()) {}

void KeptRun::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::keyEntered) keyLines_ += KeyScriptEntryLine(event.atNs, event.key);
    ObserverWrapper::Notice(event);
}

std::string KeptRun::ScriptUpTo(int64_t endNs) const { return headLines_ + keyLines_ + KeyScriptEndLine(endNs); }

std::optional<ClipOfRun> KeptRun::ClipFor(int64_t fromNs, int64_t endNs, std::string& error) const {
    if (!hasRecords_) {
        error = "the records the run started with could not be read";
        return std::nullopt;
    }
    return ClipOfRun{{"--headless", "--clip-from", msText(fromNs), "--clip-to", msText(endNs)}, ScriptUpTo(endNs)};
}
