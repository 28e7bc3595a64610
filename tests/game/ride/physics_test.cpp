// The physics steps on their own: keys, spins and flips, settling, next ramp.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "run_format/key_text.h"
#include "pc/random.h"
#include "game/ride/physics.h"
#include "ride_fixture.h"
#include "game/app/game_state.h"

namespace {

// Runs single steps of the ride physics without the frame loop, so that each expected number can
// be worked out by hand. press stores a key as the frame's key and applies it at once; whether it
// changes speed or spin depends on the ramp position, height and settling set beforehand. Other
// tests call advanceSpin and settleAfterLanding, in that order where both take part, or
// setUpNextRamp with a known seed. Rates and angles are compared exactly, so the expected values
// follow the same float rounding.
class Physics : public RideFixture {
protected:
    void press(const KeyText& key) {
        ride().frameKey = key;
        applyRideKey();
    }
    // Height is negative above the ground, so -50 is level with the top of a ramp of 50. There the
    // keys act on the spin and no longer on the speed.
    void upHigh() {
        ride().rampHeight = 50;
        ride().height = -50;
    }
};

TEST_F(Physics, GroundKeysChangeTheSpeedOnlyBeforeTheRampOrWhileSettling) {
    struct Case {
        std::string key;
        float speed;
        int16_t rampX, recovery;
        float height;
        int16_t master;
        float after;
    };
    // The product is formed in double from the float constant and rounded to float once. Another
    // order of rounding could differ in the last bit and fail the exact comparison.
    const float gas5 = float(5.0 * double(1.15f));
    // Position 614 is the last one where the keys act before the ramp; from 615 on they need a
    // settling in progress. Speed is held between 5 and 45: 44 * 1.15 = 50.6 becomes 45. Master
    // mode lifts the cap but keeps the floor.
    const Case cases[] = {
        {" ", 5, 0, 0, 0, 0, gas5},
        {" ", 5, 614, 0, 0, 0, gas5},
        {" ", 5, 615, 0, -20, 0, 5},   // late in the lift
        {" ", 5, 615, 0, -30, 0, 5},   // falling below the ramp's height
        {" ", 5, 900, 5, 0, 0, gas5},  // settling
        {" ", 44, 0, 0, 0, 0, 45},     // capped
        {" ", 44, 0, 0, 0, 1, float(44.0 * double(1.15f))},
        {" ", 50, 900, 0, 0, 0, 45},   // the cap applies even when the speed stays
        {"b", 45, 0, 0, 0, 0, float(45.0 / double(1.15f))},
        {"B", 5.5f, 0, 0, 0, 0, 5},    // floored
        {"b", 4, 900, 0, 0, 1, 5},     // the floor applies even when the speed stays
        {"x", 10, 0, 0, 0, 0, 10},
        {std::string("\0H", 2), 10, 0, 0, 0, 0, 10}, // the up arrow
        {"", 10, 0, 0, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SetUp();
        ride().rampHeight = 50;
        ride().speed = c.speed;
        ride().rampX = c.rampX;
        ride().recovery = c.recovery;
        ride().height = c.height;
        flow().masterMode = c.master;
        press(c.key);
        EXPECT_EQ(ride().speed, c.after) << c.key << " " << c.speed << " " << c.rampX;
        EXPECT_EQ(ride().frontSpin, 0.0f);
        EXPECT_EQ(ride().backSpin, 0.0f);
    }
}

TEST_F(Physics, GasHeldInTheAirGrowsTheSpinToItsCap) {
    upHigh();
    std::vector<float> rates;
    // The first press gives 3 and each later one multiplies by 1.5. The thirteenth gives 3 *
    // 1.5^12 = 389.239013671875, the fifteenth about 875.8, and the sixteenth would give about
    // 1313.7 but is held at 900.
    for (int i = 0; i < 16; ++i) {
        press(" ");
        rates.push_back(ride().frontSpin);
    }
    EXPECT_EQ(rates[0], 3.0f);
    EXPECT_EQ(rates[1], 4.5f);
    EXPECT_EQ(rates[2], 6.75f);
    EXPECT_EQ(double(rates[12]), 389.239013671875);
    EXPECT_LT(rates[14], 900.0f);
    EXPECT_EQ(rates[15], 900.0f);
    EXPECT_EQ(ride().speed, 0.0f); // the air keys leave the speed alone

    // Master mode drops this cap as well, so 900 * 1.5 = 1350 stands.
    flow().masterMode = 1;
    press(" ");
    EXPECT_EQ(ride().frontSpin, 1350.0f);
}

TEST_F(Physics, OppositeKeyDampsTheSpinByMode) {
    struct Case {
        int16_t mode;
        const char* first;
        const char* second;
        float front, back;
    };
    // A key pressed against an existing spin starts its own rate at 2 instead of 3 and divides the
    // other one, by 1.6 in arcade and 1.9 in simulation: 3 becomes 1.875 or about 1.58.
    const Case cases[] = {
        {arcadeMode, " ", "b", float(3.0 / double(1.6f)), 2.0f},
        {simulationMode, " ", "b", float(3.0 / double(1.9f)), 2.0f},
        {arcadeMode, "B", " ", 2.0f, float(3.0 / double(1.6f))},
        {simulationMode, "b", " ", 2.0f, float(3.0 / double(1.9f))},
    };
    for (const Case& c : cases) {
        SetUp();
        flow().gameMode = c.mode;
        upHigh();
        press(c.first);
        press(c.second);
        EXPECT_EQ(ride().frontSpin, c.front) << c.mode << c.first;
        EXPECT_EQ(ride().backSpin, c.back) << c.mode << c.first;
        // Neither rate grows any more: the key damps the other way.
        press(c.second);
        EXPECT_LE(ride().frontSpin, c.front);
        EXPECT_LE(ride().backSpin, c.back);
    }
}

TEST_F(Physics, FlipsWrapAtThreeSixtyAndCountOutsideTheSettling) {
    struct Case {
        float angle;
        int16_t recovery;
        float after;
        int front, back, lowPoints, highPoints;
    };
    // A turn comes off only beyond 360, so exactly 360 stays and counts nothing. While settling,
    // the angle still wraps but earns no flip and no points. The points for a flip vary, hence a
    // range of ten values; a back flip is worth 50 more than a front flip.
    const Case cases[] = {
        {360.0f, 0, 360.0f, 0, 0, 0, 0},
        {360.5f, 0, 0.5f, 1, 0, 105, 114},
        {360.5f, 3, 0.5f, 0, 0, 0, 0},
        {-360.0f, 0, -360.0f, 0, 0, 0, 0},
        {-360.5f, 0, -0.5f, 0, 1, 155, 164},
        {30360.5f, 0, 0.0f, 1, 0, 105, 114}, // wrapped, then out of the band
    };
    for (const Case& c : cases) {
        SetUp();
        ride().speed = 5;
        ride().flipAngle = c.angle;
        ride().recovery = c.recovery;
        advanceSpin();
        EXPECT_EQ(ride().flipAngle, c.after) << c.angle;
        EXPECT_EQ(ride().frontFlips, c.front) << c.angle;
        EXPECT_EQ(ride().backFlips, c.back) << c.angle;
        EXPECT_GE(ride().trickPoints, c.lowPoints) << c.angle;
        EXPECT_LE(ride().trickPoints, c.highPoints) << c.angle;
    }
}

TEST_F(Physics, RunawaySpinCountsAFlipEveryFrameUntilReset) {
    ride().speed = 5;
    // At this rate every frame passes 360 and wraps once, leaving about 29.2 degrees more than
    // before. The angle therefore creeps up to nearly 30000 over about a thousand frames until it
    // is reset to 0. The limit of 5000 only stops the loop if that reset never comes.
    ride().frontSpin = 389.239013671875f;
    int frames = 0;
    float highest = 0;
    do {
        advanceSpin();
        highest = std::max(highest, ride().flipAngle);
        ++frames;
    } while (ride().flipAngle != 0 && frames < 5000);
    EXPECT_EQ(ride().flipAngle, 0.0f);
    EXPECT_GT(highest, 29000.0f);
    EXPECT_EQ(ride().frontFlips, frames);
    EXPECT_EQ(ride().trickPoints, 32767); // held at the top of the range
}

TEST_F(Physics, SettlingTurnsLevelThenCountsTwentyLevelFrames) {
    ride().flipAngle = 350;
    ride().pitch = -3;
    ride().recovery = 20;
    std::vector<float> angles;
    // The angle goes from 350 to 360, which does not wrap yet, then to 370. In the third frame
    // advanceSpin wraps 370 to 10 without counting a flip, and the settling step brings it to 0.
    // Only that level frame lowers recovery to 19.
    for (int i = 0; i < 3; ++i) {
        advanceSpin();
        settleAfterLanding();
        angles.push_back(ride().flipAngle);
    }
    EXPECT_EQ(angles, (std::vector<float>{360, 370, 0}));
    EXPECT_EQ(ride().recovery, 19);
    EXPECT_EQ(ride().pitch, 0.0f);
    EXPECT_EQ(ride().frontFlips, 0);
    // A position far past the ramp shows when the next ramp is set up: it must survive until
    // recovery reaches 0.
    ride().rampX = 900;
    for (int i = 0; i < 18; ++i) settleAfterLanding();
    EXPECT_EQ(ride().recovery, 1);
    EXPECT_EQ(ride().rampX, 900);
    settleAfterLanding();
    EXPECT_EQ(ride().recovery, 0);
    EXPECT_EQ(ride().rampX, 0);
    EXPECT_GE(ride().rampHeight, 50);
    EXPECT_LE(ride().rampHeight, 174);
}

TEST_F(Physics, SettlingTurnsSmallAnglesTowardsLevel) {
    struct Case {
        float angle, after;
        int16_t recovery;
    };
    // Angles up to 180 turn back by 10 and larger ones turn on by 10. A negative angle gains 360
    // first, so -5 becomes 355 and then 365. From 5 the step stops at 0 and does not overshoot,
    // and only such a level result uses up a settling frame.
    for (const Case c : {Case{5, 0, 19}, Case{-5, 365, 20}, Case{30, 20, 20}, Case{190, 200, 20},
                         Case{180, 170, 20}, Case{-30, 340, 20}}) {
        ride().flipAngle = c.angle;
        ride().recovery = 20;
        settleAfterLanding();
        EXPECT_EQ(ride().flipAngle, c.after) << c.angle;
        EXPECT_EQ(ride().recovery, c.recovery) << c.angle;
    }
}

// The first two draws of the generator after SeedRandom(seed).
std::pair<double, double> firstDraws(uint32_t seed) {
    SeedRandom(seed);
    // The first draw has its own statement because the order of the two draws is what the callers
    // rely on.
    const double a = RandomUnit();
    return {a, RandomUnit()};
}

TEST_F(Physics, NextRampHeightsByMode) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        const auto [first, second] = firstDraws(seed);
        // Seeding again replays the draws just recorded, so setUpNextRamp sees the same numbers.
        SeedRandom(seed);
        flow().masterMode = 0;
        setUpNextRamp();
        // This gives heights from 50 to 174, and 150 alone is replaced by 500.
        const int normal = static_cast<int>(std::floor(first * 125)) + 50;
        EXPECT_EQ(ride().rampHeight, normal == 150 ? 500 : normal) << seed;
        SeedRandom(seed);
        flow().masterMode = 1;
        setUpNextRamp(); // the normal draw is made and dropped
        EXPECT_EQ(ride().rampHeight, static_cast<int>(std::floor(second * 65)) + 440) << seed;
    }
}

TEST_F(Physics, HeightOneFiftyBecomesTheHighRampWithTwoTones) {
    // Height 150 needs floor(draw * 125) = 100, a first draw from 0.8 up to just below 0.808. The
    // search finds the smallest seed that gives one.
    uint32_t seed = 0;
    while (std::floor(firstDraws(seed).first * 125) != 100) ++seed;
    SeedRandom(seed);
    const size_t logBefore = LogLinesForTest().size();
    setUpNextRamp();
    EXPECT_EQ(ride().rampHeight, 500);
    std::vector<std::string> tones;
    // Only lines added by this call are searched, and each is cut at " tone " so that whatever
    // stands before it does not matter.
    const std::vector<std::string> log = LogLinesForTest();
    for (size_t i = logBefore; i < log.size(); ++i)
        if (log[i].find(" tone ") != std::string::npos) tones.push_back(log[i].substr(log[i].find(" tone ")));
    EXPECT_EQ(tones, (std::vector<std::string>{" tone 300 1", " tone 300 1"}));
}

} // namespace
