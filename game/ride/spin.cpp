// Spinning in the air, counting flips, and turning level after a landing.
#include <cmath>

#include "kit/numbers.h"
#include "game/ride/physics.h"
#include "game/ride/ride_state.h"
#include "game/app/game_state.h"

namespace {

// Adds the flip's value, the speed and a random 0 to 9: 14 points at speed 20 with a draw of 3
// become 137 for a front flip.
void countFlip(double value, int16_t& flips) {
    ride().trickPoints = RoundToInt16(double(ride().trickPoints) + value + double(ride().speed) +
                                    double(randomBelow(10)));
    flips = stepUp(flips);
}

} // namespace

// Front spin raises the angle and back spin lowers it. Passing a full turn wraps it and counts a
// flip: 350 plus 30 leaves 20 and one front flip. During recovery it only wraps.
void advanceSpin() {
    ride().flipAngle =
        float((double(ride().frontSpin) - double(ride().backSpin)) + double(ride().flipAngle));
    if (ride().flipAngle > 360) {
        ride().flipAngle = float(double(ride().flipAngle) - 360.0);
        if (ride().recovery == 0) countFlip(100, ride().frontFlips);
    }
    if (ride().flipAngle < -360) {
        ride().flipAngle = float(double(ride().flipAngle) + 360.0);
        if (ride().recovery == 0) countFlip(150, ride().backFlips);
    }
    // A spin faster than a turn a frame runs away from the band: start over.
    if (ride().flipAngle < -30000 || ride().flipAngle > 30000) ride().flipAngle = 0;
}

// Turns the shorter way to level: 340 goes to 350, 360 and 370, advanceSpin wraps that to 10, and
// the next step reaches 0.
void settleAfterLanding() {
    if (ride().flipAngle < 0) ride().flipAngle = float(double(ride().flipAngle) + 360.0);
    if (ride().flipAngle > 180) ride().flipAngle = float(double(ride().flipAngle) + 10.0);
    if (!(ride().flipAngle > 180) && ride().flipAngle != 0)
        ride().flipAngle = float(double(ride().flipAngle) - 10.0);
    // Recovery falls only in level frames, so the 20 set by landingReset start counting once the
    // bike is straight.
    if (ride().flipAngle > -10 && ride().flipAngle < 10) {
        ride().pitch = 0;
        ride().flipAngle = 0;
        ride().recovery = stepDown(ride().recovery);
    }
    if (ride().recovery <= 0) setUpNextRamp();
}
