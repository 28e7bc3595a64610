// The variables of the current run.
#include "ride/ride_state.h"

RideState ride;
