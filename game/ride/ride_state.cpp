// The variables of the current run.
#include "game/ride/ride_state.h"

RideState ride;
