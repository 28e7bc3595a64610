// A run: the set-up, the intro zoom and the frame loop until a crash.
#include "game/ride/ride_loop.h"

#include "game/gfx/bike_model.h"
#include "game/gfx/intro_zoom.h"
#include "game/ride/ride_frame.h"

void runRide(int16_t gameMode) {
    setUpRide(gameMode);
    introZoom();
    placeBikeModel();
    while (!rideFrame()) {
    }
}
