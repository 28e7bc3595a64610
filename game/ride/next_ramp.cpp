// The next ramp: a fresh random height, and the rare 500-pixel surprise.
#include <cmath>

#include "game/app/flow_state.h"
#include "pc/speaker.h"
#include "pc/random.h"
#include "game/ride/physics.h"
#include "game/ride/ride_state.h"
#include "game/app/game_state.h"

int16_t randomBelow(int16_t n) {
    const double drawn = std::floor(RandomUnit() * double(n));
    // r * n can round up to n itself for r just below 1.
    return drawn >= n ? static_cast<int16_t>(n - 1) : RoundToInt16(drawn);
}

void setUpNextRamp() {
    ride().recovery = 0;
    ride().rampX = 0;
    ride().rampHeight = static_cast<int16_t>(randomBelow(125) + 50);
    if (flow().masterMode == 1) ride().rampHeight = static_cast<int16_t>(randomBelow(65) + 440);
    if (ride().rampHeight == 150) {
        ride().rampHeight = 500;
        SpeakerTone(300, 1);
        SpeakerTone(300, 1);
    }
}
