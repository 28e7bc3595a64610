// The run's set-up values and one frame of the ride, for the loop of runRide.
#pragma once

#include <cstdint>

// The values a run starts from: the mode, its fall divisor, the first ramp
// and the start speed. Counts the run in the trace.
void setUpRide(int16_t gameMode);

// One frame, its steps in their fixed order; true when it ended the run with a
// crash (the frame stops right after the landing judgement). Esc ends the
// program once the frame is drawn.
bool rideFrame();
