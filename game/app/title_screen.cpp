// The title screen and the mode menu: a fixed page of text with the records,
// then a loop that moves a ball between the two modes while a cross spins
// round it, row 9 pulses in red and now and then a hint flickers up.
#include "game/gfx/colours.h"
#include "game/app/title_screen.h"

#include <cmath>

#include "game/app/flow_state.h"
#include "game/app/title_menu_state.h"
#include "game/app/title_rows.h"
#include "game/gfx/bike_model.h"
#include "game/gfx/text.h"
#include "kit/kit.h"
#include "pc/keyboard.h"
#include "pc/dos.h"
#include "pc/random.h"
#include "kit/numbers.h"
#include "game/app/game_state.h"

namespace {

constexpr int16_t pulsingEntry = 12;
constexpr int16_t ballRadius = 5;

void drawBall() {
    DrawFilledCircle(drawXor, white, titleMenu().menuBall.x, titleMenu().menuBall.y, ballRadius);
}

// The cross borrows points 1 to 4 of the bike's pose, which start-up creates;
// a list that is missing or short is made whole rather than stepped past.
PointList& crossPoints() {
    if (bike().bikePose.size() < static_cast<size_t>(pointListSize)) bike().bikePose.resize(pointListSize);
    return bike().bikePose;
}

void drawCross() {
    const PointList& pose = crossPoints();
    DrawLine(drawXor, white, pose[1].x, pose[1].y, pose[2].x, pose[2].y);
    DrawLine(drawXor, white, pose[3].x, pose[3].y, pose[4].x, pose[4].y);
}

// Drawn twice in XOR: on the screen only between the two calls.
void flickerHint(int16_t colour, const char* text, int16_t x, int16_t y) {
    DrawTextUpsideDown(drawXor, colour, 0, text, x, y);
    DrawTextUpsideDown(drawXor, colour, 0, text, x, y);
}

void showHints() {
    if (std::floor(RandomUnit() * 50) != 1) return;
    flickerHint(7, "can you find", 198, 100);
    flickerHint(7, "two secret codes...", 722, 100);
    if (std::floor(RandomUnit() * 20) == 1) flickerHint(8, "press ~ and brixwold on cmd line", 528, 180);
}

void pulse() {
    WritePort(dacWriteIndexPort, pulsingEntry);
    WritePort(dacDataPort, pulseRed(titleMenu().pulseLevel));
    WritePort(dacDataPort, 0);
    WritePort(dacDataPort, 0);
    titleMenu().pulseLevel = titleMenu().pulseLevel + titleMenu().pulseStep;
    if (titleMenu().pulseLevel > 63) titleMenu().pulseStep = -titleMenu().pulseStep;
}

void turnCross() {
    drawCross();
    titleMenu().pointerAngle = static_cast<int16_t>(titleMenu().pointerAngle + 1);
    if (titleMenu().pointerAngle > 360) titleMenu().pointerAngle = 0;
    const Point2 ball = titleMenu().menuBall;
    Point2* cross = &crossPoints()[1];
    TranslatePoints(4, ball.x, ball.y, &titleMenu().pointerShape[1], cross);
    RotatePoints(4, ball.x, ball.y, titleMenu().pointerAngle, cross, cross);
    drawCross();
}

void moveBallToOtherMode() {
    drawBall();
    titleMenu().menuBall = titleMenu().menuBall.y == simulationBallPlace.y ? arcadeBallPlace
                                                                       : simulationBallPlace;
    drawBall();
}

} // namespace

uint8_t pulseRed(double level) {
    // The level falls without bound the longer the menu runs; the remainder
    // of 256 is the low 8 bits of the rounded value at any size.
    double low = std::fmod(RoundHalfEven(level), 256.0);
    if (low < 0) low += 256.0;
    if (!(low >= 0 && low < 256)) return 0; // NaN or infinity
    return static_cast<uint8_t>(low);
}

void setUpMenu() {
    titleMenu().pointerShape.assign(5, Point2{});
    titleMenu().pointerShape[1] = {-17, -17};
    titleMenu().pointerShape[2] = {15, 15};
    titleMenu().pointerShape[3] = {13, -15};
    titleMenu().pointerShape[4] = {-14, 15};
    titleMenu().menuBall = arcadeBallPlace;
    drawBall();
    titleMenu().pulseStep = static_cast<double>(0.1f);
}

bool runMenuPass() {
    showHints();
    pulse();
    turnCross();
    const KeyText key = ReadKey();
    if (key == keyTextUp || key == keyTextDown) moveBallToOtherMode();
    else if (key == std::string(1, keyEnter)) return true;
    else if (key == std::string(1, keyEsc)) EndProgram(0);
    return false;
}

int16_t runTitleScreen() {
    for (const TitleRow& row : titleRows(recordBook()))
        drawCentredText(row.colourCode, row.text, row.centreX, row.topY);
    setUpMenu();
    while (!runMenuPass()) {
    }
    return titleMenu().menuBall.y == arcadeBallPlace.y ? arcadeMode : simulationMode;
}
