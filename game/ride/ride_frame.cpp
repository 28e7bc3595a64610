// One ride frame: show one page, draw the other.
#include "game/ride/ride_frame.h"

#include <utility>

#include "game/app/flow_state.h"
#include "game/gfx/bike_model.h"
#include "game/gfx/scene.h"
#include "kit/kit.h"
#include "pc/keyboard.h"
#include "pc/dos.h"
#include "game/ride/physics.h"
#include "game/ride/ride_hud.h"
#include "game/ride/ride_state.h"
#include "game/ride/ride_trace.h"
#include "game/ride/round_facts.h"
#include "game/app/game_state.h"

// Sets only some of the ride's fields and relies on the rest being cleared already. A climb of -1
// is what lets liftOnRamp and the take-off begin.
void setUpRide(int16_t gameMode) {
    flow().gameMode = gameMode;
    ride().fallDivisor = gameMode == arcadeMode ? 2 : 3;
    ride().climb = -1;
    ride().rampHeight = 50;
    ride().rampX = 0;
    ride().speed = 5.0f;
    beginRideTrace();
}

bool rideFrame() {
    ride().frameKey.clear(); // a crash frame takes no key
    ShowPage(0, 0, flow().showPage);
    SetDrawPage(flow().drawPage);
    ClearPage(0);
    WaitRetrace(flow().frameDelay);
    advanceSpin();
    turnBikePose(ride().flipAngle, ride().pitch);
    if (ride().recovery > 0) settleAfterLanding();
    pitchOnRamp();
    liftOnRamp();
    climbAfterTakeOff();
    LandingResult landing = LandingResult::none;
    // Tested after climbAfterTakeOff because that call may just have set -2.
    if (ride().climb == -2) landing = fallAndLand();
    if (landing == LandingResult::crash) {
        // The round end finishes this frame's picture.
        traceRideFrame(landing);
        ReportRoundProgress(roundReport());
        return true;
    }
    // The pose was turned before the physics steps, but its height is applied after them, so it
    // shows this frame's rise or fall.
    liftBikePose(ride().height);
    drawBike();
    drawGroundAndRamp();
    ride().frameKey = ReadKey();
    while (!ReadKey().empty()) {
        // one key a frame: the rest is thrown away
    }
    // Comes after the motion and the drawing, so a new speed or spin moves the bike from the next
    // frame on. The HUD follows, so a "~" shows its new score at once.
    applyRideKey();
    drawRideHud();
    // The page just drawn becomes the one that the next frame shows first.
    std::swap(flow().drawPage, flow().showPage);
    traceRideFrame(landing);
    ReportRoundProgress(roundReport());
    // Checked last, so the frame with the Esc is still traced and reported before the program
    // ends.
    if (ride().frameKey == KeyText(1, keyEsc)) {
        ReportRoundEnd(roundReport(), RoundEnding::esc);
        EndProgram(0);
    }
    return false;
}
