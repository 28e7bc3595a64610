// What the graphics kit's work costs on this machine, in emulated time.
#pragma once

#include <cstdint>

#include "kit/kit_timing.h"

// The emulated time of a piece of the kit's work.
int64_t KitWorkCost(KitWork work, int64_t units);

// The clock the kit's work advances, and waits for the display on: that of
// the machine the thread runs (StartPc hands it to the card).
KitClock& PcKitClock();
