// A watched run (a replay in the window or the page) sent at its crash, as a
// board's run is (its end line at the crash, or just after it), would stop
// with the bike in the air or in its first flames. When no key of the run
// comes after its crash and its end line is no more than sentAtCrashNs after
// it, the run was sent at its crash: the watch goes on past the end line,
// with no keys, to the round's "Press any key...", and holds there, the
// viewer's key ending it. Any other run ends at its line as before (a run cut
// later in its round's end, as its player chose to cut it, stays so);
// headless runs, --verify and --clip never watch.
//
// The clock ends a run as it reaches the end line, before what the game does
// at that very time (the round's end report, for a line at the crash): a
// watch's machine finishes that moment (PcSetup::finishTheLastMoment).
#pragma once

#include <cstdint>

#include "host_interface/host.h"
#include "program/scripted_keys.h"

// How soon after its crash a run's end line says it was sent at the crash:
// a few refreshes, more than the page's 1 ms and the crash frame's own work.
inline constexpr int64_t sentAtCrashNs = 100'000'000;

class RoundEndWatch : public ObserverWrapper {
public:
    RoundEndWatch(MachineObserver& inner, ScriptedKeys& replay, int64_t endNs)
        : ObserverWrapper(inner), replay_(replay), endNs_(endNs) {}
    void Notice(const MachineEvent& event) override;

private:
    ScriptedKeys& replay_;
    int64_t endNs_;
};
