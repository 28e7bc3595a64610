// Drawing the bike, the ground line and the ramp.
#include "game/gfx/colours.h"
#include "game/gfx/scene.h"

#include "game/gfx/bike_model.h"
#include "kit/kit.h"
#include "kit/numbers.h"
#include "game/ride/ride_state.h"
#include "game/app/game_state.h"

namespace {

// Draws the bike and the ground with its ramp on the current drawing page. drawBike picks colours
// and resting radii and passes them to drawBikeFigure, which joins up points of the shared pose,
// so the pose must be set beforehand. drawGroundAndRamp works apart from the pose and changes the
// ride state: a second call in one frame would move the ramp twice.
constexpr int16_t lightGreen = 10;
constexpr int16_t lightGrey = 7;
constexpr int16_t crashWhite = 250; // near-white in the flame ramp
constexpr int16_t wheelRadius = 7;
constexpr int16_t headRadius = 4;
constexpr int16_t groundRow = 570;

int16_t bikeColour(int16_t normal) { return bike().crashPaletteOn == 1 ? crashWhite : normal; }

// Point n of the pose; the list is made whole if start-up has not created it.
const Point2& posePoint(int n) {
    if (bike().bikePose.size() < static_cast<size_t>(pointListSize)) bike().bikePose.resize(pointListSize);
    return bike().bikePose[static_cast<size_t>(n)];
}

void line(int16_t colour, int from, int to) {
    const Point2 a = posePoint(from);
    const Point2 b = posePoint(to);
    DrawLine(drawReplace, colour, a.x, a.y, b.x, b.y);
}

} // namespace

// The pose holds positions only, so a caller that scales it must pass radii scaled to match.
void drawBikeFigure(int16_t wheelColour, int16_t frameColour, int16_t riderColour,
                    int16_t wheelRadiusNow, int16_t headRadiusNow) {
    const Point2 front = posePoint(1);
    const Point2 rear = posePoint(2);
    DrawCircle(drawReplace, wheelColour, front.x, front.y, wheelRadiusNow);
    DrawCircle(drawReplace, wheelColour, rear.x, rear.y, wheelRadiusNow);
    line(frameColour, 2, 3);
    line(frameColour, 3, 4);
    line(frameColour, 1, 5);
    const Point2 head = posePoint(6);
    DrawFilledCircle(drawReplace, riderColour, head.x, head.y, headRadiusNow);
    line(riderColour, 6, 7);
    line(riderColour, 7, 8);
    line(riderColour, 8, 9);
    // Points 9 and 10 stay unjoined: 10 to 12 form a separate chain.
    line(riderColour, 10, 11);
    line(riderColour, 11, 12);
}

void drawBike() {
    drawBikeFigure(bikeColour(white), bikeColour(lightGreen), bikeColour(lightGrey), wheelRadius,
                   headRadius);
}

void drawGroundAndRamp() {
    // The sum is rounded before it is stored, so no fraction of the speed carries over to the next
    // call.
    ride().rampX = RoundToInt16(double(ride().rampX) + double(ride().speed));
    // The foot is on screen from rampX 0; far-off ramps only clip.
    const int16_t left = Saturate16(int64_t{800} - ride().rampX);
    // The base is one and a half times the height: rampX 300 and rampHeight 40 give left 500,
    // right 560 and top 530.
    const int16_t right = RoundToInt16(double(left) + 1.5 * double(ride().rampHeight));
    const int16_t top = Saturate16(int64_t{groundRow} - ride().rampHeight);
    DrawLine(drawReplace, white, 0, groundRow, left, groundRow);
    DrawLine(drawReplace, lightGreen, left, groundRow, right, top);
    DrawLine(drawReplace, lightGreen, right, groundRow, right, top);
    // The ramp's base takes the place of the white ground between left and right.
    DrawLine(drawReplace, lightGreen, left, groundRow, right, groundRow);
    DrawLine(drawReplace, white, right, groundRow, 800, groundRow);
}
