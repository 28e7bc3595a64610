// A watched run (a replay in the window or the page) sent at its crash, as a
// board's run is (its end line at the crash, or just after it), would stop
// with the bike in the air or in its first flames. When no key of the run
// comes after its crash, nothing but the round's end can follow: the watch
// goes on past the end line, with no keys, to the round's "Press any key...",
// and holds there, the viewer's key ending it. Any other run ends at its line
// as before; headless runs, --verify and --clip never watch.
//
// The clock ends a run as it reaches the end line, before what the game does
// at that very time (the round's end report, for a line at the crash): a
// watch's machine finishes that moment (PcSetup::finishTheLastMoment).
#pragma once

#include "host_interface/host.h"
#include "program/scripted_keys.h"

class RoundEndWatch : public ObserverWrapper {
public:
    RoundEndWatch(MachineObserver& inner, ScriptedKeys& replay) : ObserverWrapper(inner), replay_(replay) {}
    void Notice(const MachineEvent& event) override;

private:
    ScriptedKeys& replay_;
};
