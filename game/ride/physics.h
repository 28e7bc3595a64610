// The motion of a run, one step of the frame each: spins and flips, the
// settling after a landing, the tilt, lift, rise and fall on the ramp, and
// the keys. All work on ride; the ramp itself moves in drawGroundAndRamp.
#pragma once

#include <cstdint>

#include "kit/numbers.h"
#include "game/ride/landing.h"
#include "game/app/game_state.h"

void advanceSpin();
void settleAfterLanding(); // only while ride.recovery > 0
void setUpNextRamp();
void pitchOnRamp();
void liftOnRamp();
void climbAfterTakeOff();
LandingResult fallAndLand(); // only while ride.climb is -2
void applyRideKey();         // on ride.frameKey

// A 16-bit count one step on, held at the top of the range instead of wrapping.
inline int16_t stepUp(int16_t v) { return Saturate16(int64_t{v} + 1); }
inline int16_t stepDown(int16_t v) { return Saturate16(int64_t{v} - 1); }

// floor(r * n) for a fresh r of the run-time's generator, never n itself.
int16_t randomBelow(int16_t n);
