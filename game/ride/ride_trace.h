// The per-frame trace of the ride (--trace FILE): a CSV header once per
// program run, then one line a frame with the values at the end of the frame.
#pragma once

#include <string>

#include "game/ride/landing.h"

// A run begins: counts it (across restarts) and numbers its frames from 1.
void beginRideTrace();

// One line for the frame just finished; nothing at all when tracing is off.
void traceRideFrame(LandingResult landing);

// The header line and one frame's line, as written.
std::string rideTraceHeader();
std::string rideTraceLine(int run, int frame, LandingResult landing);

// Forgets the header and the run count, as at the start of the program.
void resetRideTrace();
