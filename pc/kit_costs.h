// What the graphics kit's work costs on this machine, in emulated time.
#pragma once

#include <cstdint>

#include "kit/kit_timing.h"

// The emulated time of a piece of the kit's work.
int64_t KitWorkCost(KitWork work, int64_t units);

// Makes the kit's work advance this machine's clock and wait for its display.
void InstallKitCosts();
// The kit's work takes no time again: the machine is gone.
void UninstallKitCosts();
