// The BIOS's time: the time of day and the 18.2 Hz system timer.
#pragma once

#include <cstdint>

// Time of day in seconds since midnight (at the start, plus emulated time).
double TimeOfDaySeconds();

// Whole ticks of the system timer since the machine started; a look at the
// BIOS tick count, which costs time like a port access.
int64_t TimerTicks();

// The same count, without the look's cost.
int64_t TimerTicksSinceStart();
