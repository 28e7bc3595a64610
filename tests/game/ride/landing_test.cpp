// Judging landings, scoring them, best tricks and the "~" key.
#include <string>

#include "kit/video_state.h"
#include "game/ride/landing.h"
#include "game/ride/physics.h"
#include "ride_fixture.h"
#include "game/app/game_state.h"

namespace {

// Puts a bike at the moment of touching the ground, lets judgeLanding decide, and checks the
// verdict together with its effect on score, speed, counters and record book. comingDown writes
// the mode, angle and trick points into the shared ride and flow state, and a test then adds flip
// counts, an old score or old records before judging. The tables of landings call SetUp again for
// each case, because a judgement leaves its results in that shared state. The last test judges
// nothing and sends "~" through applyRideKey instead.
class Landing : public RideFixture {
protected:
    // A bike coming down with a jump's values.
    void comingDown(int16_t mode, float angle, int16_t trickPoints) {
        flow().gameMode = mode;
        ride().flipAngle = angle;
        ride().trickPoints = trickPoints;
        ride().speed = 20;
        ride().climb = -2;
        ride().height = 1;
        // The message for a missed trick goes to the current drawing page, so that page has to be
        // the one drawnOnTopLine reads.
        SetDrawPage(flow().drawPage);
    }
    // One pixel of the colour in columns 452 to 547 of the top 14 rows is enough, so this shows
    // that something was written there, not what it says.
    bool drawnOnTopLine(int colour) {
        for (int y = 0; y < 14; ++y)
            for (int x = 452; x < 548; ++x)
                if (PageMemory(flow().drawPage)[y * screenWidth + x] == colour) return true;
        return false;
    }
};

TEST_F(Landing, WindowEdgesInSimulation) {
    struct Case {
        float angle;
        LandingResult result;
        float normalised;
        int percent;
    };
    // The percentage is 100 less 2 for each degree away from level. The degrees are rounded first,
    // halves to the even number: 0.5 counts as 0 and gives 100, 1.5 counts as 2 and gives 96.
    // Scoring reaches 45 degrees to either side, and 90 and 270 themselves are still a miss, not a
    // crash. Whole turns come off beforehand; 720 ends at 0 but -1080 ends at 360.
    const Case cases[] = {
        {45.0f, LandingResult::scored, 45.0f, 10},
        {45.5f, LandingResult::missed, 45.5f, 0},
        {90.0f, LandingResult::missed, 90.0f, 0},
        {90.5f, LandingResult::crash, 90.5f, 0},
        {269.5f, LandingResult::crash, 269.5f, 0},
        {270.0f, LandingResult::missed, 270.0f, 0},
        {314.5f, LandingResult::missed, 314.5f, 0},
        {315.0f, LandingResult::scored, 315.0f, 10},
        {-360.0f, LandingResult::scored, 360.0f, 100},
        {-35.0f, LandingResult::scored, 325.0f, 30},
        {0.5f, LandingResult::scored, 0.5f, 100},
        {1.5f, LandingResult::scored, 1.5f, 96},
        {359.5f, LandingResult::scored, 359.5f, 100},
        {720.0f, LandingResult::scored, 0.0f, 100},
        {365.0f, LandingResult::scored, 5.0f, 90},
        {-1080.0f, LandingResult::scored, 360.0f, 100},
        {-29890.0f, LandingResult::scored, 350.0f, 80}, // after 84 turns
    };
    for (const Case& c : cases) {
        SetUp();
        comingDown(simulationMode, c.angle, 50);
        EXPECT_EQ(judgeLanding(), c.result) << c.angle;
        // Half degrees and whole turns are exact in a float, so plain equality holds even for
        // -29890 + 84 * 360 = 350.
        EXPECT_EQ(ride().flipAngle, c.normalised) << c.angle;
        EXPECT_EQ(ride().landingPercent, c.percent) << c.angle;
    }
}

TEST_F(Landing, ArcadeCountsEveryScoredLandingAsPerfect) {
    // In simulation 44 degrees would be worth 100 - 88 = 12 percent; the full 40 points show that
    // arcade ignores the angle inside the window.
    comingDown(arcadeMode, 44.0f, 40);
    ride().frontFlips = 1;
    ride().backFlips = 2;
    EXPECT_EQ(judgeLanding(), LandingResult::scored);
    EXPECT_EQ(ride().landingPercent, 100);
    EXPECT_EQ(ride().landingPoints, 40);
    EXPECT_EQ(ride().score, 40);
    EXPECT_EQ(ride().landedFrontFlips, 1);
    EXPECT_EQ(ride().landedBackFlips, 2);
    // landingReset
    EXPECT_EQ(ride().trickPoints, 0);
    EXPECT_EQ(ride().frontFlips, 0);
    EXPECT_EQ(ride().backFlips, 0);
    EXPECT_EQ(ride().height, 0.0f);
    EXPECT_EQ(ride().climb, -1);
    // Twenty starts the settling that settleAfterLanding counts down. A scored landing keeps its
    // speed, where a missed one drops to 5.
    EXPECT_EQ(ride().recovery, 20);
    EXPECT_EQ(ride().speed, 20.0f);
}

TEST_F(Landing, SimulationRoundsThePointsOnce) {
    // The angle becomes 325, which is 35 degrees from level: 100 - 70 = 30 percent, and 72 * 0.30
    // = 21.6. The rounded 22 is also what the score receives, so the points reported and the
    // points added agree.
    comingDown(simulationMode, -35.0f, 72);
    ride().score = 100;
    judgeLanding();
    EXPECT_EQ(ride().landingPoints, 22); // 21.6
    EXPECT_EQ(ride().score, 122);
    comingDown(simulationMode, 0.0f, 5);
    ride().score = 0;
    ride().flipAngle = 25; // 50 %: 2.5 goes to 2
    judgeLanding();
    EXPECT_EQ(ride().landingPoints, 2);
    EXPECT_EQ(ride().score, 2);
}

TEST_F(Landing, CrashKeepsTheJumpAsItWas) {
    // Upside down lies between the misses at 90 and 270. A crash skips the reset that other
    // verdicts make, so the trick points stay unpaid and the spin and climb keep their last
    // values.
    comingDown(arcadeMode, 180.0f, 77);
    ride().score = 300;
    ride().frontFlips = 2;
    ride().frontSpin = 6.75f;
    EXPECT_EQ(judgeLanding(), LandingResult::crash);
    EXPECT_EQ(ride().score, 300);
    EXPECT_EQ(ride().trickPoints, 77);
    EXPECT_EQ(ride().frontFlips, 2);
    EXPECT_EQ(ride().frontSpin, 6.75f);
    EXPECT_EQ(ride().climb, -2);
    EXPECT_EQ(ride().recovery, 0);
}

TEST_F(Landing, MissedTrickCostsByModeAndShowsAtOnce) {
    struct Case {
        int16_t mode;
        int16_t score, after;
    };
    // The last two cases would leave the 16-bit range: -32700 - 150 = -32850 and -32765 - 10 =
    // -32775, both held at -32768.
    for (const Case c : {Case{arcadeMode, 0, -150}, Case{simulationMode, 0, -10},
                         Case{arcadeMode, -32700, -32768}, Case{simulationMode, -32765, -32768}}) {
        SetUp();
        comingDown(c.mode, 100.0f - 50.0f, 60);
        ride().score = c.score;
        // Results of an earlier landing are planted here, so the zeros checked below must come
        // from the judgement itself.
        ride().landingPoints = 9;
        ride().landedFrontFlips = 1;
        ride().landedBackFlips = 1;
        ride().landingPercent = 80;
        EXPECT_EQ(judgeLanding(), LandingResult::missed);
        EXPECT_EQ(ride().score, c.after) << c.score;
        EXPECT_EQ(ride().speed, 5.0f);
        EXPECT_EQ(ride().landingPercent, 0);
        EXPECT_EQ(ride().landingPoints, 0);
        EXPECT_EQ(ride().landedFrontFlips, 0);
        EXPECT_EQ(ride().landedBackFlips, 0);
        EXPECT_EQ(ride().recovery, 20);
        // The judgement puts the page with the message on the screen itself, without waiting for a
        // frame to exchange the pages.
        EXPECT_EQ(video().shownPage, flow().drawPage);
        EXPECT_TRUE(drawnOnTopLine(15));
    }
}

TEST_F(Landing, ScoreSaturatesAtTheEndsOfTheRange) {
    comingDown(arcadeMode, 0.0f, 32767);
    // The sum would be 64767 and is held at 32767. The landing's own points fit the range and stay
    // whole.
    ride().score = 32000;
    judgeLanding();
    EXPECT_EQ(ride().score, 32767);
    EXPECT_EQ(ride().landingPoints, 32767);
}

TEST_F(Landing, ArcadeBestTrickTakesTheLargerCount) {
    struct Case {
        int16_t front, back;
        bool isNew;
        const char* name;
        int16_t flips;
    };
    // The larger count must exceed the recorded 2 flips. An equal count changes nothing, although
    // 400 points would beat the recorded 111.
    const Case cases[] = {
        {1, 3, true, "Backflips X", 3},
        {2, 2, false, "", 2}, // judged as 2 front flips
        {3, 3, true, "Frontflips X", 3},
        {0, 0, false, "", 2},
    };
    for (const Case& c : cases) {
        SetUp();
        recordBook().arcadeTrickFlips = 2;
        recordBook().arcadeTrickPoints = 111;
        comingDown(arcadeMode, 40.0f, 400);
        ride().frontFlips = c.front;
        ride().backFlips = c.back;
        judgeLanding();
        EXPECT_EQ(ride().newBestTrick, c.isNew ? 1 : 0) << c.front << c.back;
        EXPECT_EQ(ride().newTrickName, c.name);
        EXPECT_EQ(recordBook().arcadeTrickFlips, c.flips);
        EXPECT_EQ(recordBook().arcadeTrickPoints, c.isNew ? 400 : 111);
    }
}

TEST_F(Landing, SimulationBestTrickNeedsMoreThanHalfTheRecordedPercent) {
    struct Case {
        int16_t recordedFlips, recordedPercent;
        int16_t front, back;
        float angle; // 44 % at 28 degrees, 46 % at 27
        bool isNew;
        const char* name;
    };
    // Two conditions must hold together: more flips than recorded, and a percentage above half of
    // the recorded one. Half of 90 is 45, so 44 fails and 46 passes. In the last row a perfect
    // landing still fails, because 4 flips only equal the record.
    const Case cases[] = {
        {3, 90, 0, 4, 28.0f, false, ""},
        {3, 90, 0, 4, 27.0f, true, "Backflips X"},
        {3, 87, 4, 1, 332.0f, true, "Frontflips X"}, // 44 beats the half of 87
        {3, 88, 4, 1, 332.0f, false, ""},             // but not 44 itself
        {4, 50, 4, 4, 0.0f, false, ""},
    };
    for (const Case& c : cases) {
        SetUp();
        recordBook().simTrickFlips = c.recordedFlips;
        recordBook().simTrickPercent = c.recordedPercent;
        comingDown(simulationMode, c.angle, 101);
        ride().frontFlips = c.front;
        ride().backFlips = c.back;
        judgeLanding();
        EXPECT_EQ(ride().newBestTrick, c.isNew ? 1 : 0) << c.angle;
        EXPECT_EQ(ride().newTrickName, c.name) << c.angle;
        if (c.isNew) {
            EXPECT_EQ(recordBook().simTrickFlips, 4);
            EXPECT_EQ(recordBook().simTrickPercent, ride().landingPercent);
            EXPECT_EQ(recordBook().simTrickPoints, ride().landingPoints);
        } else {
            EXPECT_EQ(recordBook().simTrickFlips, c.recordedFlips);
            EXPECT_EQ(recordBook().simTrickPercent, c.recordedPercent);
        }
    }
}

TEST_F(Landing, TildeMultipliesTheScoreInEveryMode) {
    struct Case {
        int16_t score, after;
    };
    // The factor is 1.5 with halves rounded to the even number: 1.5 becomes 2, but 4.5 becomes 4.
    // The last two products, 45000 and -45000, are held at the ends of the range.
    for (const Case c : {Case{1, 2}, Case{3, 4}, Case{0, 0}, Case{-150, -225}, Case{30000, 32767},
                         Case{-30000, -32768}}) {
        for (int16_t mode : {arcadeMode, simulationMode}) {
            // The score is written anew for each mode, since the press before has already changed
            // it.
            ride().score = c.score;
            flow().gameMode = mode;
            ride().height = -80; // in the air too
            ride().frameKey = "~";
            applyRideKey();
            EXPECT_EQ(ride().score, c.after) << c.score;
        }
    }
}

} // namespace
