// A run: its set-up, the intro zoom and the frame loop until a crash.
#pragma once

#include <cstdint>

// Returns after a crash; Esc ends the program.
void runRide(int16_t gameMode);
