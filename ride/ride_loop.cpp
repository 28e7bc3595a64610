// A run: the set-up, the intro zoom and the frame loop until a crash.
#include "ride/ride_loop.h"

#include "gfx/bike_model.h"
#include "gfx/intro_zoom.h"
#include "ride/ride_frame.h"

void runRide(int16_t gameMode) {
    setUpRide(gameMode);
    introZoom();
    placeBikeModel();
    while (!rideFrame()) {
    }
}
