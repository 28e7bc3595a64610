// What every host that keeps step with real time does, written once: at
// each refresh it holds the machine while the player has paused it, then
// waits until the refresh is due. The game never learns of a pause: its
// emulated time stands still meanwhile.
#pragma once

#include <cstdint>

#include "host_interface/host.h"
#include "host_interface/realtime_sync.h"

class PacedHost : public HostServices {
public:
    explicit PacedHost(RealClock clock) : clock_(clock) {}

    void PaceTo(int64_t emulatedNs) final;

protected:
    // Has the player paused the game (and not closed it)?
    virtual bool Paused() = 0;
    // The pause begins (true) or ends (false): the host shows it.
    virtual void ShowPause(bool /*paused*/) {}
    // Waits a while during a pause, taking what the player does: not the
    // game's keys, which it is not there to take.
    virtual void WaitWhilePaused() = 0;
    // The machine is ahead of real time by ns (0 when it is not).
    virtual void WaitAhead(int64_t ns) {
        if (ns > 0) clock_.sleepNs(ns);
    }

    const RealClock& clock() const { return clock_; }

private:
    RealClock clock_;
    RealtimeSync sync_;
};
