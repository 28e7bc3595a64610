/*
 * Derives ticks and time of day from the emulated clock.
 */
#include "pc/timer.h"

#include <cmath>

#include "pc/clock.h"
#include "pc/machine.h"

// Rounding matches the tick times: tick 1 counts from 54'945'054 ns, not one later.
int64_t TimerTicksSinceStart() {
    using namespace profile;
    return (pc().nowNs * timerTickDenominator + timerTickDenominator - 1) / timerTickNumerator;
}

int64_t TimerTicks() {
    const int64_t ticks = TimerTicksSinceStart();
    AdvanceClock(profile::portWrite);
    return ticks;
}

double TimeOfDaySeconds() {
    return std::fmod(pc().clockAtStart + static_cast<double>(pc().nowNs) / 1e9, 86400.0);
}
