// The bike on the ramp: tilt, lift, take-off and rise, fall and landing.
#include "game/app/flow_state.h"
#include "kit/numbers.h"
#include "game/ride/physics.h"
#include "game/ride/ride_state.h"
#include "game/app/game_state.h"

// Tilts by the speed each frame and tests the limit only beforehand, so the pitch can pass -35: at
// speed 20 it goes 0, -20, -40.
void pitchOnRamp() {
    if (ride().rampX > 574 && ride().rampX < 610 && ride().pitch > -35) {
        ride().pitch = float(double(ride().pitch) - double(ride().speed));
        // The next ramp takes the last landing's lines off the screen.
        ride().landingPoints = 0;
        ride().landingPercent = 0;
        ride().landedBackFlips = 0;
        ride().landedFrontFlips = 0;
    }
}

// Height is negative upwards. The ramp height cancels out of the slope, leaving 2/3, so speed 15
// lifts the bike 10 a frame on any ramp.
void liftOnRamp() {
    if (double(ride().rampX) >= 615.0 - double(ride().speed) && -double(ride().height) < ride().rampHeight &&
        ride().climb == -1 && ride().recovery == 0) {
        const double slope = double(ride().rampHeight) / (double(ride().rampHeight) * 1.5);
        ride().height = float(double(ride().height) - slope * double(ride().speed));
    }
}

// The take-off frame already rises. Speed 20 on a ramp of 100 gives a climb of 14; the frame moves
// the bike up 14 and leaves 13 for the next.
void climbAfterTakeOff() {
    if (double(ride().rampX) - double(ride().rampHeight) * 1.5 > 619 &&
        -double(ride().height) >= ride().rampHeight && ride().climb >= -1) {
        if (ride().climb == -1) {
            // The ramp's tilt becomes the starting angle in the air.
            ride().climb = RoundToInt16(double(ride().speed) / 2.0 + double(ride().rampHeight) / 25.0);
            ride().trickPoints = ride().climb;
            ride().flipAngle = ride().pitch;
            ride().pitch = 0;
        }
        ride().trickPoints = stepUp(ride().trickPoints);
        ride().height = float(double(ride().height) - double(ride().climb));
        ride().climb = stepDown(ride().climb);
        // Skips 0 and marks the fall, which rideFrame starts in this same frame.
        if (ride().climb == 0) ride().climb = -2;
    }
}

LandingResult fallAndLand() {
    const int16_t rounded = RoundToInt16(ride().speed);
    // Integer division drops the remainder: speed 20 falls 10 a frame with divisor 2, but 6 with
    // divisor 3.
    const int fall = ride().fallDivisor != 0 ? rounded / ride().fallDivisor : 0;
    ride().height = float(double(ride().height) + double(fall));
    ride().trickPoints = stepUp(ride().trickPoints);
    if (ride().height >= 0) return judgeLanding();
    return LandingResult::none;
}
