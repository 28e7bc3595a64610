// Start-up: the bike's point lists, the random seed, the display, the
// records, the command line and the title screen.
#pragma once

#include <cstdint>

// The seed drawn from the time of day: hundredths of a second since
// midnight, so that two starts in the same second still differ.
uint32_t seedFromTimeOfDay(double secondsSinceMidnight);

// Steps 1 to 6: everything before the title screen.
void prepareRound();

// The whole start-up: prepareRound, then the title screen's choice of mode.
void startUp();
