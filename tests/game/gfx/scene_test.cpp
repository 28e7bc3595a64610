/*
 * Draws the bike, the ground line and the ramp on a blank page 0 and reads single pixels back to
 * check position and colour. The fixture resets the machine and the shared bike and ride state
 * before each test, so a test sets just the fields it depends on. The bike must be placed and
 * turned before it is drawn, unless a test fills the pose itself. drawing the ground also moves
 * the ramp, so the ramp tests check the stored position along with the picture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/gfx/bike_model.h"
#include "game/gfx/scene.h"
#include "kit/kit.h"
#include "support/test_machine.h"
#include "kit/video_state.h"
#include "game/ride/ride_state.h"
#include "game/app/game_state.h"

namespace {

// There is no bounds check: an x of 800 or more would read from a later row instead of failing.
int pixel(int x, int y) { return PageMemory(video().drawPage)[y * screenWidth + x]; }

class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineForTest();
        bike() = {};
        ride() = {};
        SetDrawPage(0);
        // The argument is a colour, not a page, and the fill goes to the drawing page, so the page
        // has to be selected first.
        ClearPage(0);
    }
};

TEST_F(Scene, BikeColoursFollowTheCrashPalette) {
    struct Case {
        int16_t crashPaletteOn;
        int wheel, frame, rider;
    };
    // Only the value 1 switches to colour 250; 2 must give the same colours as 0, so the flag is
    // not a plain zero or non-zero test.
    for (const Case c : {Case{0, 15, 10, 7}, Case{1, 250, 250, 250}, Case{2, 15, 10, 7}}) {
        ClearPage(0);
        placeBikeModel();
        turnBikePose(0, 0);
        bike().crashPaletteOn = c.crashPaletteOn;
        drawBike();
        EXPECT_EQ(pixel(218, 556), c.wheel) << c.crashPaletteOn; // top of the front wheel
        EXPECT_EQ(pixel(181, 570), c.wheel) << c.crashPaletteOn; // bottom of the rear wheel
        EXPECT_EQ(pixel(200, 552), c.frame) << c.crashPaletteOn; // the top tube
        EXPECT_EQ(pixel(209, 535), c.rider) << c.crashPaletteOn; // the head's centre
        EXPECT_EQ(pixel(209, 531), c.rider) << c.crashPaletteOn; // head radius 4
        EXPECT_EQ(pixel(209, 530), 0) << c.crashPaletteOn;
    }
}

TEST_F(Scene, BikeWithAllPointsTogetherDrawsAtOneSpot) {
    bike().bikePose.assign(pointListSize, Point2{400, 300});
    drawBike();
    EXPECT_EQ(pixel(400, 293), 15);
    EXPECT_EQ(pixel(400, 300), 7); // the head and the lines over the wheel centres
}

struct RampCase {
    int16_t rampX;
    float speed;
    int16_t rampHeight;
    int16_t rampXAfter;
    int left, right;
};

TEST_F(Scene, RampFootAndBackRoundHalvesToEven) {
    // The foot is at 800 minus the advanced rampX, and the back is 1.5 heights further right: 800
    // - 500 = 300, then 300 + 76.5 = 376.5, which rounds to 376.
    const RampCase cases[] = {
        {0, 5.0f, 50, 5, 795, 870},   // the first frame of a run: only the slope's start shows
        {495, 5.0f, 51, 500, 300, 376}, // 376.5
        {495, 5.0f, 53, 500, 300, 380}, // 379.5
        {790, 5.0f, 500, 795, 5, 755},
    };
    for (const RampCase& c : cases) {
        ClearPage(0);
        ride().rampX = c.rampX;
        ride().speed = c.speed;
        ride().rampHeight = c.rampHeight;
        drawGroundAndRamp();
        EXPECT_EQ(ride().rampX, c.rampXAfter);
        const int top = 570 - c.rampHeight;
        EXPECT_EQ(pixel(0, 570), 15);
        EXPECT_EQ(pixel(c.left - 1, 570), 15) << c.rampHeight;
        EXPECT_EQ(pixel(c.left, 570), 10) << c.rampHeight;
        // In the first case the back is at 870, beyond the screen, so there is nothing to read.
        if (c.right < screenWidth) {
            EXPECT_EQ(pixel(c.right, 570 - 1), 10) << c.rampHeight; // the back face
            EXPECT_EQ(pixel(c.right, top), 10) << c.rampHeight;
            EXPECT_EQ(pixel(c.right - 1, top), 0) << c.rampHeight; // the slope meets it at the top
            EXPECT_EQ(pixel(c.right + 1, 570), 15) << c.rampHeight;
            EXPECT_EQ(pixel(c.right + 1, 569), 0) << c.rampHeight;
        }
    }
}

TEST_F(Scene, RampAdvancesByTheRoundedSpeed) {
    ride().speed = 5.5f;
    ride().rampHeight = 50;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        drawGroundAndRamp();
        seen.push_back(ride().rampX);
    }
    // The stored position is whole, so the fraction is not carried: four moves of 5.5 give 24, not
    // 22.
    EXPECT_EQ(seen, (std::vector<int>{6, 12, 18, 24}));
}

TEST_F(Scene, RampOffScreenLeavesTheGroundWhole) {
    ride().rampHeight = 50;
    for (int16_t rampX : {int16_t{-400}, int16_t{2000}}) {
        ClearPage(0);
        ride().rampX = rampX;
        drawGroundAndRamp();
        for (int x = 0; x < screenWidth; ++x) ASSERT_EQ(pixel(x, 570), 15) << rampX << " " << x;
    }
}

TEST_F(Scene, RampPositionSaturatesForSpeedsBeyondRange) {
    ride().rampHeight = 50;
    struct Case {
        int16_t rampX;
        float speed;
        int16_t after;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A sum above the 16-bit range stays at 32767, as 30000 + 9000 does, while a speed that is not
    // a number gives 0 whatever the old position was.
    for (const Case c : {Case{32767, 5.0f, 32767}, Case{30000, 9000.0f, 32767}, Case{0, inf, 32767},
                         Case{100, std::nanf(""), 0}}) {
        ride().rampX = c.rampX;
        ride().speed = c.speed;
        drawGroundAndRamp();
        EXPECT_EQ(ride().rampX, c.after) << c.speed;
        EXPECT_EQ(pixel(799, 570), 15) << c.speed;
    }
}

} // namespace
