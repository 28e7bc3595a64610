// A machine ready for the first frame of a ride, for the benchmarks of the game.
#pragma once

#include <cstdint>

// A game folder of its own, a fresh machine, start-up through the title
// screen with Enter: the ride in mode (0 Arcade, 1 Simulation) is ready for its first frame.
void readyForRide(int16_t mode);
