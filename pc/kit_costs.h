// What the graphics kit's work costs on this machine, in emulated time.
#pragma once

#include <cstdint>

#include "kit/kit_timing.h"

class Machine;

// The emulated time of a piece of the kit's work.
int64_t KitWorkCost(KitWork work, int64_t units);

// The card of machine as the kit draws on it: its work advances the
// machine's clock, and waits for its display (StartPc makes it the thread's).
CurrentCard PcCard(Machine& machine);
