// The round end after a crash: the keys it waits for and the records it saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gfx/shatter_state.h"
#include "game/app/app_fixture.h"
#include "game/app/flow_state.h"
#include "game/app/round_end.h"
#include "game/app/restart.h"
#include "game/app/round_end_state.h"
#include "game/gfx/bike_model.h"
#include "kit/kit.h"
#include "run_format/key_text.h"
#include "support/test_machine.h"
#include "game/records/record_book.h"
#include "game/records/score_file.h"
#include "game/ride/ride_state.h"
#include "game/app/game_state.h"

namespace {

const KeyText anyKey("x");
const KeyText esc(1, keyEsc);

// After the flames (about 4 s), the shatter (about 3 s) and a margin.
constexpr double afterGameOverMs = 15000;
constexpr double duringFlamesMs = 1000;

RecordBook storedBook() {
    RecordBook book;
    book.arcadeHighScore = 100;
    book.simHighScore = 200;
    book.arcadeTrickFlips = 1;
    book.arcadeTrickPoints = 50;
    book.arcadeTrickName = "Frontflips X";
    book.simTrickFlips = 1;
    book.simTrickName = "Backflips X";
    book.simTrickPoints = 40;
    book.simTrickPercent = 90;
    return book;
}

class RoundEnd : public GameFolder {
protected:
    // The game as a crash hands it over: the records of this start-up in the
    // file and in memory, the crashed pose at rest, the drawing page 1.
    void crashWith(int16_t mode, int16_t score, int16_t newBestTrick, const RecordBook& book) {
        ResetMachineForTest();
        restartProgram();
        SetMode800x600();
        ::writeScoreFile(book);
        recordBook() = book;
        flow().gameMode = mode;
        flow().drawPage = 1;
        ride().score = score;
        ride().speed = 5;
        ride().rampHeight = 50;
        ride().newBestTrick = newBestTrick;
        if (newBestTrick > 0) ride().newTrickName = "Backflips X";
        bike().bikeModel.assign(pointListSize, Point2{});
        bike().bikePose.assign(pointListSize, Point2{});
        placeBikeModel();
        turnBikePose(180, 0);
        modeSetsBefore = modeSets();
        // The crash frame has cleared the drawing page and nothing more.
        SetDrawPage(flow().drawPage);
        ClearPage(0);
    }
    static int modeSets() {
        int count = 0;
        for (const std::string& e : events()) count += e == "mode";
        return count;
    }
    // The mode sets of the round end's announcements.
    int announcementsMade() const { return modeSets() - modeSetsBefore; }
    int modeSetsBefore = 0;
};

struct SaveCase {
    const char* name;
    int16_t mode;
    int16_t score;
    int16_t newBestTrick;
    int announcements;
    RecordBook stored; // the file before
    RecordBook saved;  // the file afterwards
};

RecordBook changed(RecordBook book, void (*change)(RecordBook&)) {
    change(book);
    return book;
}

TEST_F(RoundEnd, AnnouncesAndSavesTheRecordsBeaten) {
    const RecordBook before = storedBook();
    const RecordBook simZero = changed(before, [](RecordBook& b) { b.simHighScore = 0; });
    const std::vector<SaveCase> cases = {
        {"no record", arcadeMode, 99, 0, 0, before, before},
        {"negative score against 0", simulationMode, -5, 0, 0, simZero, simZero},
        {"zero against 0", simulationMode, 0, 0, 1, simZero, simZero},
        {"best trick only", arcadeMode, 10, 1, 1, before,
         changed(before, [](RecordBook& b) { b.arcadeTrickName = "Backflips X"; })},
        {"high score only", simulationMode, 300, 0, 1, before,
         changed(before, [](RecordBook& b) { b.simHighScore = 300; })},
        {"equal to the record", arcadeMode, 100, 0, 1, before, before},
        {"both in arcade", arcadeMode, 500, 1, 2, before, changed(before, [](RecordBook& b) {
             b.arcadeHighScore = 500;
             b.arcadeTrickName = "Backflips X";
         })},
        {"both in simulation, saturated score", simulationMode, 32767, 1, 2, before,
         changed(before, [](RecordBook& b) {
             b.simHighScore = 32767;
             b.simTrickName = "Backflips X";
         })},
    };
    for (const SaveCase& c : cases) {
        crashWith(c.mode, c.score, c.newBestTrick, c.stored);
        // One key after "Press any key...", one for each announcement; Esc acts as any key.
        for (int k = 0; k <= c.announcements; ++k)
            ScheduleKeyForTest(afterGameOverMs + 2000 * k, k == c.announcements ? esc : anyKey);
        EXPECT_EQ(RunUntilEndForTest(runRoundEnd), -1) << c.name;
        EXPECT_EQ(readBytes(scoreFileName), scoreFileText(c.saved)) << c.name;
        EXPECT_EQ(announcementsMade(), c.announcements) << c.name;
        EXPECT_EQ(roundEnd().highScoreTarget, c.mode == arcadeMode ? c.stored.arcadeHighScore
                                                                 : c.stored.simHighScore)
            << c.name;
    }
}

TEST_F(RoundEnd, EachAnnouncementWaitsForItsOwnKeyBeforeSaving) {
    // Keys for "Press any key..." and the best-trick announcement, none for the high score.
    crashWith(arcadeMode, 500, 1, storedBook());
    ScheduleKeyForTest(afterGameOverMs, anyKey);
    ScheduleKeyForTest(afterGameOverMs + 2000, anyKey);
    EXPECT_EQ(RunUntilEndForTest(runRoundEnd), 0); // no key left to come: the headless end
    RecordBook trickOnly = storedBook();
    trickOnly.arcadeTrickName = "Backflips X";
    EXPECT_EQ(readBytes(scoreFileName), scoreFileText(trickOnly));
}

TEST_F(RoundEnd, KeyDuringTheFlamesSkipsTheShatterButNotTheWait) {
    struct Case { const char* name; std::vector<double> keyMs; int status; };
    const Case cases[] = {
        // The flames' key is taken instead of the shatter; the next one ends the wait
        // long before a shatter would have finished.
        {"skip, then a key", {duringFlamesMs, 5500}, -1},
        // The second key during the flames is emptied away before the wait.
        {"two keys during the flames", {duringFlamesMs, duringFlamesMs + 500}, 0},
        // Without a key during the flames the shatter runs, and a key in its
        // hold is emptied away before the wait.
        {"key in the hold", {5500}, 0},
    };
    for (const Case& c : cases) {
        crashWith(arcadeMode, 10, 0, storedBook());
        for (double ms : c.keyMs) ScheduleKeyForTest(ms, anyKey);
        EXPECT_EQ(RunUntilEndForTest(runRoundEnd), c.status) << c.name;
    }
}

TEST_F(RoundEnd, CrashSceneBurnsOnTheDrawingPageShown) {
    crashWith(arcadeMode, 10, 0, storedBook());
    ScheduleKeyForTest(afterGameOverMs, anyKey);
    EXPECT_EQ(RunUntilEndForTest(runRoundEnd), -1);
    // "Press any key..." on its white bar and the flame palette still in force.
    const std::vector<uint32_t> screen = ScanOutNowForTest();
    const uint32_t white = screen[350 * 800 + (400 - 64)];
    EXPECT_EQ(white & 0xFF, 0xFF);
    // Flames in the colours of the ramp rose above the bike in the window.
    int flames = 0;
    for (int16_t y = 525; y < 600; ++y)
        for (int16_t x = 161; x < 230; ++x) flames += GetPoint(x, y) > 15;
    EXPECT_GT(flames, 100);
    EXPECT_EQ(GetPoint(160, 540), 0);
    EXPECT_EQ(shatter().gameOverPixels.size(), static_cast<size_t>(gameOverPixelsSize));
}

} // namespace
