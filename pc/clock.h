// The emulated clock of the machine. It starts at 0 when the machine starts;
// restarts of the game do not reset it. Every kit operation, port write and
// key read advances it; passing a refresh scans the shown page out.
#pragma once

#include <cstdint>
#include <string>

// Advance by a cost in nanoseconds of emulated time. Scan-outs whose refresh
// time was passed happen after the advance, keys arrive at them.
void AdvanceClock(int64_t ns);

// Advance to the n-th next refresh (n >= 1) of the 60 Hz display.
void AdvanceToRefresh(int n);

int64_t NowNs();
double EmulatedMs();

// ns as milliseconds with three decimals, as printf's "%.3f" writes ns / 1e6
// (the trace writes it every frame): worked out in whole numbers, and only a
// time that ends in exactly half a microsecond (where the double's own
// rounding decides) or lies beyond 13 days goes through printf.
std::string MillisecondsText(int64_t ns);

// The clock ends the program when it reaches untilNs (noEnd: never), or at
// the step after when the machine was set up to finish the last moment.
void SetEndOfRun(int64_t untilNs);

// The refreshes the display has scanned out so far.
int64_t RefreshesPassed();
