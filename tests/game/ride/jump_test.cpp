// Whole jumps, frame by frame, in the frame loop's own order.
#include <algorithm>
#include <cmath>
#include <limits>

#include "game/ride/physics.h"
#include "ride_fixture.h"
#include "game/app/game_state.h"

namespace {

// What a run of frames shows about one jump. Heights are negative above the ground, so a smaller
// height is higher up. Frame numbers count from 0 and stay -1 when the event never comes.
struct JumpFacts {
    int tiltFrames = 0;
    float pitchAfterTilt = 0;
    int liftFrames = 0;
    float heightAfter15Lifts = 0;
    int takeOffFrame = -1;
    int takeOffRampX = 0;    // where the ramp stood when the frame began
    float firstRise = 0;     // the height gained in the take-off frame
    float takeOffAngle = 0;  // flipAngle after the take-off frame
    float fallPerFrame = 0;  // in the first frame of the fall proper
    int landingFrame = -1;
};

// Compares each frame with the one before and tells the phase from climb: -1 while not in the air,
// above 0 while rising, -2 while falling. The first frame has none before it, so it is compared
// with an empty state whose pitch is startSpeedPitch.
JumpFacts factsOf(const std::vector<RideState>& frames, float startSpeedPitch = 0) {
    JumpFacts f;
    RideState before{};
    before.pitch = startSpeedPitch;
    for (size_t i = 0; i < frames.size(); ++i) {
        const RideState& now = frames[i];
        if (i > 0) before = frames[i - 1];
        const int frame = static_cast<int>(i);
        if (now.pitch < before.pitch && now.climb == -1) {
            ++f.tiltFrames;
            f.pitchAfterTilt = now.pitch;
        }
        if (now.height < before.height && now.climb == -1) {
            ++f.liftFrames;
            if (f.liftFrames == 15) f.heightAfter15Lifts = now.height;
        }
        if (i > 0 && before.climb == -1 && now.climb > 0) {
            f.takeOffFrame = frame;
            f.takeOffRampX = before.rampX;
            f.firstRise = before.height - now.height;
            f.takeOffAngle = now.flipAngle;
        }
        // Both frames must be falling, which leaves out the frame where the rise turns into the
        // fall. The test for 0 keeps the first step measured.
        if (i > 0 && before.climb == -2 && now.climb == -2 && f.fallPerFrame == 0)
            f.fallPerFrame = now.height - before.height;
        // The change to 20 marks the landing, so a frame that merely stays at 20 does not move it.
        if (now.recovery == 20 && before.recovery != 20) f.landingFrame = frame;
    }
    return f;
}

class Jump : public RideFixture {};

TEST_F(Jump, ArcadeAtStartSpeed) {
    start(arcadeMode);
    const std::vector<RideState> frames = runToLanding();
    const JumpFacts f = factsOf(frames);
    EXPECT_EQ(f.tiltFrames, 7);
    EXPECT_EQ(f.pitchAfterTilt, -35.0f);
    EXPECT_EQ(f.liftFrames, 16);
    EXPECT_GT(f.heightAfter15Lifts, -50.0f); // single precision falls just short
    EXPECT_EQ(f.takeOffRampX, 695);
    EXPECT_EQ(f.firstRise, 4.0f); // 2.5 + 2 = 4.5, to even
    EXPECT_EQ(f.fallPerFrame, 2.0f);
    EXPECT_EQ(f.landingFrame - f.takeOffFrame, 34);
    const RideState& landed = frames.back();
    // 325 is -35 + 360: the angle of the tilt, one full turn on.
    EXPECT_EQ(landed.flipAngle, 325.0f);
    EXPECT_EQ(landed.landingPoints, 40);
    EXPECT_EQ(landed.landingPercent, 100);
    EXPECT_EQ(landed.score, 40);
    EXPECT_EQ(landed.trickPoints, 0);
    EXPECT_EQ(landed.height, 0.0f);
    EXPECT_EQ(landed.climb, -1);
}

// The ramp stands where it does at the Arcade take-off, but the fall is 1 a frame instead of 2,
// and landing comes 66 frames after take-off instead of 34.
TEST_F(Jump, SimulationAtStartSpeed) {
    start(simulationMode);
    const std::vector<RideState> frames = runToLanding();
    const JumpFacts f = factsOf(frames);
    EXPECT_EQ(f.takeOffRampX, 695);
    EXPECT_EQ(f.fallPerFrame, 1.0f);
    EXPECT_EQ(f.landingFrame - f.takeOffFrame, 66);
    const RideState& landed = frames.back();
    EXPECT_EQ(landed.landingPercent, 30);
    EXPECT_EQ(landed.landingPoints, 22); // 72 at 30 %: 21.6
    EXPECT_EQ(landed.score, 22);
}

// One frame takes the pitch to -45, where the start speed needs seven for -35, and flipAngle has
// that same value after take-off.
TEST_F(Jump, ArcadeAtTopSpeed) {
    start(arcadeMode);
    ride().speed = 45.0f;
    const JumpFacts f = factsOf(runToLanding());
    EXPECT_EQ(f.tiltFrames, 1);
    EXPECT_EQ(f.pitchAfterTilt, -45.0f);
    EXPECT_EQ(f.firstRise, 24.0f); // 22.5 + 2 = 24.5, to even
    EXPECT_EQ(f.takeOffAngle, -45.0f);
    EXPECT_EQ(f.fallPerFrame, 22.0f);
}

TEST_F(Jump, FifteenGasPressesNeverTilt) {
    start(arcadeMode);
    std::map<int, KeyText> gas;
    for (int i = 0; i < 15; ++i) gas[i] = " ";
    runFrames(15, [](const RideState&) { return false; }, gas);
    EXPECT_EQ(ride().speed, 40.68529510498046875f);
    // Compared as double, the digits must be the float's exact value; the float literal above is
    // rounded first.
    EXPECT_EQ(double(ride().speed), 40.68529510498046875);

    // A fresh ramp at that speed, with the last landing's lines still up.
    ride().rampX = 0;
    ride().landingPoints = 40;
    ride().landingPercent = 100;
    std::vector<int> rampXs;
    // Stops at the take-off, so that frames.back() below is the take-off frame; 60 is the cap.
    const std::vector<RideState> frames = runFrames(60, [&](const RideState& r) {
        rampXs.push_back(r.rampX);
        return r.climb > 0;
    });
    const JumpFacts f = factsOf(frames);
    EXPECT_EQ(f.tiltFrames, 0);
    EXPECT_EQ(frames.back().flipAngle, 0.0f);
    EXPECT_EQ(frames.back().landingPoints, 40);
    // Three frames in a row with the ramp 41 further each time, the speed of 40.685 in whole
    // steps: 533, 574, 615.
    const std::vector<int> window{533, 574, 615};
    EXPECT_NE(std::search(rampXs.begin(), rampXs.end(), window.begin(), window.end()), rampXs.end());
}

// 32767 is the largest signed 16-bit value, and one point more would wrap to -32768. The fall and
// the climb are called directly, each from a state set by hand, so that both are tried with the
// points already full.
TEST_F(Jump, EveryJumpValueSaturatesInsteadOfWrapping) {
    start(simulationMode);
    ride().trickPoints = 32767;
    ride().climb = -2;
    ride().height = -100;
    fallAndLand();
    EXPECT_EQ(ride().trickPoints, 32767);
    ride().climb = 3;
    ride().rampX = 800;
    ride().height = -60;
    climbAfterTakeOff();
    EXPECT_EQ(ride().trickPoints, 32767);
}

TEST_F(Jump, MasterModeSpeedsBeyondAnyRangeStayDefined) {
    const float inf = std::numeric_limits<float>::infinity();
    for (float speed : {3.0e38f, inf, std::nanf("")}) {
        // The test framework calls SetUp once for the whole test, so each further speed needs its
        // own call for a fresh start.
        SetUp();
        flow().masterMode = 1;
        start(arcadeMode);
        ride().speed = speed;
        std::map<int, KeyText> keys;
        for (int i = 0; i < 40; ++i) keys[i] = i % 3 == 2 ? "b" : " ";
        runFrames(40, [](const RideState&) { return false; }, keys);
        // Converting a float that lies outside an integer's range is undefined in C++, so the
        // results are pinned here: a speed too large ends at 32767, and NaN gives 0.
        EXPECT_EQ(ride().rampX, std::isnan(speed) ? 0 : 32767) << speed;
        EXPECT_FALSE(crashed) << speed;
    }
}

} // namespace
