// Judging and scoring a landing.
#include "game/ride/landing.h"

#include <cmath>

#include "game/app/flow_state.h"
#include "game/gfx/text.h"
#include "kit/kit.h"
#include "kit/numbers.h"
#include "game/records/record_book.h"
#include "game/ride/ride_state.h"
#include "game/ride/round_facts.h"
#include "game/app/game_state.h"

namespace {

// Brings the angle above 0 up to 360, or from 0 up to but not including
// 360; an angle of exactly 360 stays.
void normaliseFlipAngle() {
    float angle = ride().flipAngle;
    if (!std::isfinite(angle)) return;
    if (std::fabs(angle) > 1.0e6f) {
        // Far beyond any spin the air allows: adding 360 no longer changes a
        // float of this size, so reduce it in one step.
        angle = float(std::fmod(double(angle), 360.0));
    }
    // An angle of exactly 0 after the addition goes round again, so -30 ends at 330 but -360 ends
    // at 360.
    if (angle < 0) {
        do angle = float(double(angle) + 360.0);
        while (angle <= 0);
    }
    // This loop also takes off an exact 360, so 400 ends at 40 and 720 at 0. Both 0 and 360 count
    // as level in scoredLanding.
    if (angle > 360) {
        do angle = float(double(angle) - 360.0);
        while (angle >= 360);
    }
    ride().flipAngle = angle;
}

// Works in double, so the product can't overflow 16 bits: 150 trick points at 80 percent give 120.
int16_t pointsAt(int16_t percent) {
    return RoundToInt16(double(ride().trickPoints) * double(percent) / 100.0);
}

// Puts its text on the page being drawn and shows that page at once, without waiting for the next
// frame. The zeroed landing values keep the HUD from reporting a landing.
void missedTrick() {
    ride().landedBackFlips = 0;
    ride().landedFrontFlips = 0;
    ride().landingPoints = 0;
    drawCentredText(15, "Trick Missed", 500, 0);
    drawCentredText(15, "Trick Missed", 200, 587);
    drawCentredText(15, "Trick Missed", 600, 587);
    ShowPage(0, 0, flow().drawPage);
    // Arcade loses this 140 and the 10 below, 150 in all, so a score of 100 becomes -50.
    // Simulation loses only the 10.
    if (flow().gameMode == arcadeMode) ride().score = Saturate16(int64_t{ride().score} - 140);
    ride().score = Saturate16(int64_t{ride().score} - 10);
    ride().landingPercent = 0;
    ride().speed = 5.0f;
}

// Equal counts go down as front flips. The points are stored unscaled because an arcade landing is
// always worth 100 percent.
void arcadeBestTrick() {
    const bool backwards = ride().backFlips > ride().frontFlips;
    const int16_t flips = backwards ? ride().backFlips : ride().frontFlips;
    if (arcadeTrickBeats(flips, recordBook())) {
        recordBook().arcadeTrickFlips = flips;
        ride().newTrickName = backwards ? "Backflips X" : "Frontflips X";
        recordBook().arcadeTrickPoints = ride().trickPoints;
        ride().newBestTrick = 1;
    }
}

// Needs landingPercent from scoredLanding, as both the comparison and the stored points depend on
// it.
void simulationBestTrick() {
    const bool backwards = ride().frontFlips < ride().backFlips;
    const int16_t flips = backwards ? ride().backFlips : ride().frontFlips;
    if (simTrickBeats(flips, ride().landingPercent, recordBook())) {
        ride().newTrickName = backwards ? "Backflips X" : "Frontflips X";
        recordBook().simTrickFlips = flips;
        recordBook().simTrickPercent = ride().landingPercent;
        recordBook().simTrickPoints = pointsAt(ride().landingPercent);
        ride().newBestTrick = 1;
    }
}

void scoredLanding() {
    const double angle = ride().flipAngle;
    // Measures the distance from level on either side: 340 is 20 off and gives 60 percent. The
    // angles let through by judgeLanding are at most 45 off, so the percentage stays between 10
    // and 100.
    const int16_t deviation = RoundToInt16(angle >= 315 ? 360.0 - angle : angle);
    ride().landingPercent = Saturate16(int64_t{100} - 2 * int64_t{deviation});
    if (flow().gameMode == arcadeMode) ride().landingPercent = 100;
    ride().score = RoundToInt16(double(ride().score) +
                              double(ride().trickPoints) * double(ride().landingPercent) / 100.0);
    ride().landingPoints = pointsAt(ride().landingPercent);
    ride().landedFrontFlips = ride().frontFlips;
    ride().landedBackFlips = ride().backFlips;
    countLanding(ride().frontFlips, ride().backFlips);
    if (flow().gameMode == arcadeMode)
        arcadeBestTrick();
    else
        simulationBestTrick();
}

} // namespace

// The bounds are strict: exactly 90 or 270 is a missed trick, exactly 45 or 315 still scores. A
// crash returns before landingReset, so the jump's counts stay as they were.
LandingResult judgeLanding() {
    normaliseFlipAngle();
    const float angle = ride().flipAngle;
    if (angle > 90 && angle < 270) return LandingResult::crash;
    const bool missed = angle > 45 && angle < 315;
    if (missed)
        missedTrick();
    else
        scoredLanding();
    // Has to follow the scoring, which reads the flips and trick points cleared here.
    landingReset();
    return missed ? LandingResult::missed : LandingResult::scored;
}

// Leaves flipAngle alone, since settleAfterLanding still has to turn the bike level from it. Until
// recovery is back at 0, liftOnRamp does nothing and advanceSpin counts no flips.
void landingReset() {
    ride().backFlips = 0;
    ride().frontFlips = 0;
    ride().trickPoints = 0;
    ride().frontSpin = 0;
    ride().backSpin = 0;
    ride().climb = -1;
    ride().height = 0;
    ride().recovery = 20;
}

// A negative score sinks further: -10 becomes -15.
void multiplyScore() { ride().score = RoundToInt16(double(ride().score) * 1.5); }
