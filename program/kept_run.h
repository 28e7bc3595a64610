// The run a window keeps as it goes, as --record would write it, so
// that a clip of the run so far can be rendered headless by a second machine
// in the same process: the keys with their times, the clock that seeded the
// ramps, the game's command line and the records as the run found them. The
// clip's run is handed over in memory and replays from its records in
// memory: it makes no folder and touches no file but its clip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host_interface/host.h"

// A clip's run: the options after "--clip FILE", and the run's text.
struct ClipOfRun {
    std::vector<std::string> args;
    std::string run;
};

class KeptRun : public ObserverWrapper {
public:
    // Taken at the start of the run; recordsAtStart are the bytes of the
    // game's records file (recordsFile, nullptr: none) as the run found them.
    KeptRun(MachineObserver& inner, double clockAtStart, const std::string& commandLine, const char* recordsFile,
            const std::optional<std::string>& recordsAtStart);

    void Notice(const MachineEvent& event) override;

    // The key script of the run up to endNs.
    std::string ScriptUpTo(int64_t endNs) const;
    // The run up to endNs, and the options that render the clip
    // fromNs..endNs from it; none (and why) when the run cannot be replayed.
    std::optional<ClipOfRun> ClipFor(int64_t fromNs, int64_t endNs, std::string& error) const;

private:
    std::string headLines_;
    std::string keyLines_;
    bool hasRecords_ = false;
};
