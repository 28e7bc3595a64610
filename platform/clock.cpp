// The emulated clock. Each advance that passes one or more refreshes is
// followed by one scan-out for all of them; --until ends the program when
// the clock reaches it.
#include "platform/clock.h"

#include <algorithm>
#include <cmath>

#include "platform/machine_state.h"

namespace {

void updateNextEvent() {
    machine.nextEventNs = std::min(RefreshNs(machine.nextRefresh), machine.untilNs);
}

} // namespace

void SetEndOfRun(int64_t untilNs) {
    machine.untilNs = untilNs;
    updateNextEvent();
}

void AdvanceClock(int64_t ns) {
    if (ns > 0) machine.nowNs += ns;
    if (machine.nowNs < machine.nextEventNs) return;
    if (machine.nowNs >= RefreshNs(machine.nextRefresh)) {
        const int64_t first = machine.nextRefresh;
        const int64_t last = RefreshAtOrBefore(machine.nowNs);
        machine.nextRefresh = last + 1;
        updateNextEvent();
        ScanOutRefreshes(first, last);
    }
    if (machine.nowNs >= machine.untilNs) EndProgram(ForcedEndStatus());
}

void AdvanceToRefresh(int n) {
    if (n < 1) return;
    AdvanceClock(RefreshNs(machine.nextRefresh + n - 1) - machine.nowNs);
}

int64_t NowNs() { return machine.nowNs; }

double EmulatedMs() { return static_cast<double>(machine.nowNs) / 1e6; }

int64_t TimerTicksSinceStart() {
    using namespace profile;
    return (machine.nowNs * timerTickDenominator + timerTickDenominator - 1) / timerTickNumerator;
}

int64_t TimerTicks() {
    const int64_t ticks = TimerTicksSinceStart();
    AdvanceClock(profile::portWrite); // a look at the BIOS tick count
    return ticks;
}

double TimeOfDaySeconds() {
    return std::fmod(machine.clockAtStart + static_cast<double>(machine.nowNs) / 1e9, 86400.0);
}
