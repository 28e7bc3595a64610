#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/gfx/bike_model.h"
#include "game/gfx/intro_zoom.h"
#include "game/gfx/scene.h"
#include "kit/kit.h"
#include "support/test_machine.h"
#include "kit/video_state.h"
#include "game/app/game_state.h"

namespace {

int pixel(int x, int y) { return PageMemory(video().drawPage)[y * screenWidth + x]; }

std::vector<uint8_t> picture(int page) {
    const uint8_t* memory = PageMemory(page);
    return {memory, memory + screenWidth * screenHeight};
}

class IntroZoom : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMachineForTest();
        bike() = {};
    }
    // One zoom frame by itself on a cleared page 0.
    void drawAlone(float size) {
        SetDrawPage(0);
        ClearPage(0);
        buildBikeModel();
        drawZoomFrame(size);
    }
};

TEST_F(IntroZoom, FirstFrameNearlyFillsTheScreen) {
    drawAlone(10.0f);
    EXPECT_EQ(bike().bikePose[1], (Point2{385, 513}));
    EXPECT_EQ(bike().bikePose[2], (Point2{14, 513}));
    EXPECT_EQ(bike().bikePose[6], (Point2{292, 235}));
    EXPECT_EQ(pixel(385, 583), 15); // the wheels reach below the ground line
    EXPECT_EQ(pixel(14, 583), 15);
    EXPECT_EQ(pixel(385, 584), 0);
    EXPECT_EQ(pixel(292, 195), 7); // head radius 40
    EXPECT_EQ(pixel(292, 194), 0);
}

TEST_F(IntroZoom, ScaleAndRadiiOfEveryFrame) {
    struct Row {
        float size;
        int scale, wheel, head;
    };
    const Row table[] = {
        {10.0f, 950, 70, 40}, {9.5f, 902, 66, 38}, {9.0f, 855, 63, 36}, {8.5f, 808, 60, 34},
        {8.0f, 760, 56, 32},  {7.5f, 712, 52, 30}, {7.0f, 665, 49, 28}, {6.5f, 618, 46, 26},
        {6.0f, 570, 42, 24},  {5.5f, 522, 38, 22}, {5.0f, 475, 35, 20}, {4.5f, 428, 32, 18},
        {4.0f, 380, 28, 16},  {3.5f, 332, 24, 14}, {3.0f, 285, 21, 12}, {2.5f, 238, 18, 10},
        {2.0f, 190, 14, 8},   {1.5f, 142, 10, 6},  {1.0f, 95, 7, 4},
    };
    for (const Row& r : table) {
        drawAlone(r.size);
        // The front wheel and the head where the scale factor puts them.
        const auto floorDiv = [](int v) { return v >= 0 ? v / 256 : -((-v + 255) / 256); };
        const Point2 front{static_cast<int16_t>(floorDiv(50 * r.scale) + 200),
                           static_cast<int16_t>(floorDiv(-15 * r.scale) + 569)};
        const Point2 head{static_cast<int16_t>(floorDiv(25 * r.scale) + 200),
                          static_cast<int16_t>(floorDiv(-90 * r.scale) + 569)};
        ASSERT_EQ(bike().bikePose[1], front) << r.size;
        ASSERT_EQ(bike().bikePose[6], head) << r.size;
        EXPECT_EQ(pixel(front.x, front.y - r.wheel), 15) << r.size;
        EXPECT_EQ(pixel(front.x, front.y - r.wheel - 1), 0) << r.size;
        EXPECT_EQ(pixel(head.x, head.y - r.head), 7) << r.size;
        EXPECT_EQ(pixel(head.x, head.y - r.head - 1), 0) << r.size;
        // No frame lifts the wheels off the ground line.
        EXPECT_GE(front.y + r.wheel, 570) << r.size;
    }
}

TEST_F(IntroZoom, EndsOnTheRestingPictureOnPageZero) {
    // What the ride draws at rest with zero angles and height, plus the ground line.
    SetDrawPage(1);
    ClearPage(0);
    placeBikeModel();
    turnBikePose(0, 0);
    DrawLine(drawReplace, 15, 0, 570, 800, 570);
    drawBike();
    const std::vector<uint8_t> resting = picture(1);
    SetDrawPage(1);
    ClearPage(0);
    buildBikeModel();
    drawZoomFrame(1.5f);
    const std::vector<uint8_t> frame18 = picture(1);

    ResetMachineForTest();
    bike() = {};
    const int64_t refreshesBefore = RefreshesPassedForTest();
    introZoom();
    EXPECT_EQ(picture(0), resting);
    EXPECT_EQ(picture(1), frame18);
    EXPECT_EQ(video().drawPage, 0);  // the last frame is left drawn on page 0...
    EXPECT_EQ(video().shownPage, 1); // ...and not yet shown
    EXPECT_GE(RefreshesPassedForTest() - refreshesBefore, 19);
    // The model holds the raw outline: the ride must place it.
    EXPECT_EQ(bike().bikeModel[1], (Point2{50, -15}));
}

} // namespace
