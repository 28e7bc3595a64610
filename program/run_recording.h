// The recording a window keeps of its run, as --record would write it, so
// that a clip of the run so far can be rendered headless by a child run of
// the program: the keys with their times, the clock that seeded the ramps,
// the game's command line and the records as the run found them. The child
// reads the run from its standard input (a file in memory) and replays it
// from its records in memory: it makes no folder and touches no file but
// its clip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host_interface/host.h"
#include "host_interface/window_host.h"

class RunRecording : public ObserverWrapper {
public:
    // Taken at the start of the run; recordsAtStart are the bytes of the
    // game's records file (recordsFile, nullptr: none) as the run found them.
    RunRecording(MachineObserver& inner, double clockAtStart, const std::string& commandLine, const char* recordsFile,
                 const std::optional<std::string>& recordsAtStart);

    void Notice(const MachineEvent& event) override;

    // The key script of the run up to endNs.
    std::string ScriptUpTo(int64_t endNs) const;
    // The run up to endNs as the child's input, and the arguments that
    // render the clip fromNs..endNs from it.
    ClipJob JobFor(int64_t fromNs, int64_t endNs, std::string& error) const;

private:
    std::string headLines_;
    std::string keyLines_;
    bool hasRecords_ = false;
};
