// A run: the set-up, the intro zoom and the frame loop until a crash.
#include "ride/ride_loop.h"

#include <utility>

#include "app/flow_state.h"
#include "gfx/bike_model.h"
#include "gfx/intro_zoom.h"
#include "gfx/scene.h"
#include "platform/kit.h"
#include "platform/machine.h"
#include "ride/physics.h"
#include "ride/ride_hud.h"
#include "ride/ride_state.h"
#include "ride/ride_trace.h"

namespace {

// One frame; true when it ended the run with a crash.
bool rideFrame() {
    ride.frameKey.clear();
    ShowPage(0, 0, flow.showPage);
    SetDrawPage(flow.drawPage);
    ClearPage(0);
    WaitRetrace(flow.frameDelay);
    advanceSpin();
    turnBikePose(ride.flipAngle, ride.pitch);
    if (ride.recovery > 0) settleAfterLanding();
    pitchOnRamp();
    liftOnRamp();
    climbAfterTakeOff();
    LandingResult landing = LandingResult::none;
    if (ride.climb == -2) landing = fallAndLand();
    if (landing == LandingResult::crash) {
        // The round end finishes this frame's picture.
        traceRideFrame(landing);
        return true;
    }
    liftBikePose(ride.height);
    drawBike();
    drawGroundAndRamp();
    ride.frameKey = ReadKey();
    while (!ReadKey().empty()) {
        // one key a frame: the rest is thrown away
    }
    applyRideKey();
    drawRideHud();
    std::swap(flow.drawPage, flow.showPage);
    traceRideFrame(landing);
    if (ride.frameKey == KeyText(1, keyEsc)) EndProgram(0);
    return false;
}

} // namespace

void runRide(int16_t gameMode) {
    flow.gameMode = gameMode;
    ride.fallDivisor = gameMode == arcadeMode ? 2 : 3;
    ride.climb = -1;
    ride.rampHeight = 50;
    ride.rampX = 0;
    ride.speed = 5.0f;
    beginRideTrace();
    introZoom();
    placeBikeModel();
    while (!rideFrame()) {
    }
}
