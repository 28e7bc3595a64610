// The recording a window keeps of its run, as --record would write it, so
// that a clip of the run so far can be rendered headless by a child run of
// the program: the keys with their times, the clock that seeded the ramps,
// the game's command line and the records as the run found them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host_interface/host.h"
#include "host_interface/window_host.h"

class RunRecording : public ObserverWrapper {
public:
    // Taken at the start of the run, in the folder it runs in; recordsFile
    // is the game's records file there (nullptr: none).
    RunRecording(MachineObserver& inner, double clockAtStart, std::string commandLine, const char* recordsFile);

    void Notice(const MachineEvent& event) override;

    // The key script of the run up to endNs.
    std::string ScriptUpTo(int64_t endNs) const;
    // A scratch folder holding the script and the records as they were, and
    // the arguments that render the clip fromNs..endNs from them.
    ClipJob JobFor(int64_t fromNs, int64_t endNs, std::string& error) const;

private:
    std::string clockLine_;
    std::string keyLines_;
    std::string commandLine_;
    std::string recordsFile_;
    std::optional<std::string> recordsAtStart_;
};
