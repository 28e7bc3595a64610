// A watched run (a replay in the window or the page) whose end line is the
// moment a round ended, as a board's run is sent at the crash, would stop
// with the bike in the air. The watch goes on past the line, with no keys,
// through the round's end to its "Press any key...", and holds there: the
// viewer's key ends it. A run whose line falls anywhere else ends there as
// before; headless runs, --verify and --clip never watch.
//
// The clock ends a run as it reaches the end line, before what the game does
// at that very time (the round's end report): a watch's machine finishes that
// moment (PcSetup::finishTheLastMoment), and nothing after it unless its
// round ended there.
#pragma once

#include <cstdint>

#include "host_interface/host.h"
#include "program/scripted_keys.h"

class RoundEndWatch : public ObserverWrapper {
public:
    RoundEndWatch(MachineObserver& inner, ScriptedKeys& replay, int64_t endNs)
        : ObserverWrapper(inner), replay_(replay), endNs_(endNs) {}
    void Notice(const MachineEvent& event) override;

private:
    ScriptedKeys& replay_;
    int64_t endNs_;
};
