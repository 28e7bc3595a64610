// Placeholder until the ride exists.
#include "ride/ride_loop.h"

void runRide(int16_t) {}
