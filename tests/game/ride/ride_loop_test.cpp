// The frame loop: pages, pacing, one key a frame, Esc, the crash hand-over.
#include <algorithm>
#include <vector>

#include "game/gfx/bike_model.h"
#include "pc/clock.h"
#include "kit/kit.h"
#include "kit/video_state.h"
#include "game/ride/ride_loop.h"
#include "ride_fixture.h"
#include "game/app/game_state.h"

namespace {

// Runs rideFrame on a headless machine and checks what one frame does around the physics:
// exchanging pages, waiting for refreshes, taking a key and stopping. start must come first, since
// it sets up the run and places the model that a frame draws. Keys are queued before the frame
// that should read them. RunUntilEndForTest catches the end of the program that Esc causes, so the
// state can still be examined afterwards.
class RideLoop : public RideFixture {};

TEST_F(RideLoop, FramesAlternateThePagesFromTheZoomsLastPicture) {
    start(arcadeMode);
    rideFrame();
    EXPECT_EQ(video().shownPage, 0);
    EXPECT_EQ(video().drawPage, 1);
    EXPECT_EQ(flow().showPage, 1);
    EXPECT_EQ(flow().drawPage, 0);
    rideFrame();
    EXPECT_EQ(video().shownPage, 1);
    EXPECT_EQ(video().drawPage, 0);
}

TEST_F(RideLoop, FrameDelayAddsWholeRefreshes) {
    struct Case {
        int16_t delay;
        int64_t refreshes;
    };
    // A frame takes one refresh plus the delay, and a negative delay counts as 0.
    for (const Case c : {Case{0, 1}, Case{1, 2}, Case{3, 4}, Case{-2, 1}}) {
        SetUp();
        flow().frameDelay = c.delay;
        start(arcadeMode);
        // One frame runs unmeasured, so each measured frame starts where another has ended.
        rideFrame();
        for (int i = 0; i < 5; ++i) {
            const int64_t before = NowNs();
            const int64_t refreshesBefore = RefreshesPassedForTest();
            rideFrame();
            EXPECT_EQ(RefreshesPassedForTest() - refreshesBefore, c.refreshes) << c.delay;
            // The time may be off by one refresh either way: with a delay of 3 it must lie above
            // 50 ms and at most near 83 ms.
            EXPECT_GT(NowNs() - before, (c.refreshes - 1) * 1'000'000'000 / 60) << c.delay;
            EXPECT_LE(NowNs() - before, (c.refreshes + 1) * 1'000'000'000 / 60) << c.delay;
        }
    }
}

TEST_F(RideLoop, OnlyTheFirstKeyOfAFrameActs) {
    start(arcadeMode);
    PressKeyForTest(" ");
    PressKeyForTest(" ");
    PressKeyForTest(KeyText(1, keyEsc)); // lost behind the others
    EXPECT_FALSE(rideFrame());
    EXPECT_EQ(ride().speed, float(5.0 * double(1.15f)));
    EXPECT_TRUE(KeysWaitingForTest().empty());
    rideFrame(); // no key: no change
    EXPECT_EQ(ride().speed, float(5.0 * double(1.15f)));
}

TEST_F(RideLoop, EscEndsTheProgramAfterTheFrameIsDrawn) {
    start(arcadeMode);
    PressKeyForTest(KeyText(1, keyEsc));
    EXPECT_EQ(RunUntilEndForTest([] { rideFrame(); }), 0);
    EXPECT_EQ(flow().drawPage, 0); // the pages were exchanged
    EXPECT_EQ(PageMemory(1)[570 * screenWidth + 10], 15); // the ground was drawn
}

TEST_F(RideLoop, EscInALandingFrameScoresTheLandingFirst) {
    start(arcadeMode);
    // With a climb of -2 the height goes from -1 to 1 within the frame, which brings the bike to
    // the ground.
    ride().climb = -2;
    ride().height = -1;
    ride().trickPoints = 30;
    PressKeyForTest(KeyText(1, keyEsc));
    EXPECT_EQ(RunUntilEndForTest([] { rideFrame(); }), 0);
    // The frame adds one point to the 30 before the landing is judged.
    EXPECT_EQ(ride().score, 31);
}

TEST_F(RideLoop, CrashFrameStopsRightAfterTheJudgement) {
    start(arcadeMode);
    ride().climb = -2;
    ride().height = -1;
    ride().flipAngle = 180;
    ride().score = 70;
    PressKeyForTest(" ");
    EXPECT_TRUE(rideFrame());
    // Page 1 was this frame's drawing page, and a crash returns before anything is drawn on it.
    const uint8_t* drawn = PageMemory(1);
    EXPECT_TRUE(std::all_of(drawn, drawn + screenWidth * screenHeight, [](uint8_t p) { return p == 0; }));
    EXPECT_EQ(flow().drawPage, 1); // as at the start of the frame
    EXPECT_EQ(flow().showPage, 0);
    EXPECT_EQ(KeysWaitingForTest().size(), 1u); // no key taken
    EXPECT_EQ(ride().score, 70);
    EXPECT_EQ(ride().height, 1.0f);
    // The pose is turned but not yet lifted by the height.
    const PointList turned = bike().bikePose;
    // Turning the pose again by the same angle gives the plain turned points; a lift by the height
    // of 1 would make them differ.
    turnBikePose(180, 0);
    EXPECT_EQ(turned, bike().bikePose);
}

TEST_F(RideLoop, RunRideGoesFromTheZoomIntoTheFrames) {
    // The key is scheduled for later, so the zoom ends and some frames run first, as the ramp
    // position above 0 confirms.
    ScheduleKeyForTest(2000, KeyText(1, keyEsc));
    EXPECT_EQ(RunUntilEndForTest([] { runRide(simulationMode); }), 0);
    EXPECT_EQ(ride().fallDivisor, 3);
    EXPECT_EQ(flow().gameMode, simulationMode);
    EXPECT_GT(ride().rampX, 0);
    EXPECT_EQ(bike().bikeModel[1], (Point2{218, 563})); // placed after the zoom
}

} // namespace
