// The end of a round: the crashed bike burns, "You Crashed!", the "GAME OVER"
// shatter, a key, then the announcements and saves of the records beaten.
#include "game/app/round_end.h"

#include <string>

#include "game/app/flow_state.h"
#include "game/app/round_end_state.h"
#include "game/gfx/bike_model.h"
#include "game/gfx/crash_flames.h"
#include "game/gfx/scene.h"
#include "game/gfx/shatter.h"
#include "game/gfx/shatter_state.h"
#include "game/gfx/text.h"
#include "kit/kit.h"
#include "pc/keyboard.h"
#include "game/records/record_book.h"
#include "game/records/score_file.h"
#include "game/ride/ride_state.h"
#include "game/ride/round_facts.h"
#include "game/app/game_state.h"

namespace {

constexpr const char* gameOverText = "GAME OVER";
constexpr int16_t gameOverWidth = 72; // 8 x the length of "GAME OVER"
constexpr int16_t gameOverHeight = 12;

void emptyKeyboard() {
    while (!ReadKey().empty()) {
    }
}

void announce(const char* firstLine) {
    SetMode800x600();
    emptyKeyboard();
    DrawText(drawReplace, 15, 0, firstLine, 0, 0);
    DrawText(drawReplace, 15, 0, "Congrats!!!  Press any key...", 0, 15);
    WaitForKey();
}

// The record book with the current mode's trick name set to the new trick's.
RecordBook withNewTrickName(RecordBook image) {
    if (flow().gameMode == arcadeMode) image.arcadeTrickName = ride().newTrickName;
    else image.simTrickName = ride().newTrickName;
    return image;
}

RecordBook withNewHighScore(RecordBook image) {
    if (flow().gameMode == arcadeMode) image.arcadeHighScore = ride().score;
    else image.simHighScore = ride().score;
    return ride().newBestTrick > 0 ? withNewTrickName(image) : image;
}

void burnCrashedBike() {
    liftBikePose(ride().height);
    setCrashPalette();
    drawBike();
    drawGroundAndRamp();
    burnBike();
}

void showGameOver() {
    shatter().gameOverPixels.assign(gameOverPixelsSize, 0);
    DrawText(drawReplace, 15, 0, gameOverText, 0, 0);
    captureBox(1, 1, gameOverWidth, gameOverHeight);
    DrawText(drawReplace, 0, 0, gameOverText, 0, 0);
    // A key pressed during the flames is taken and leaves the shatter out.
    if (ReadKey().empty())
        shatterText(1, 1, gameOverWidth, gameOverHeight, 400 - gameOverWidth / 2,
                    300 - gameOverHeight / 2, 5);
}

} // namespace

void runRoundEnd() {
    ReportRoundEnd(roundReport(), RoundEnding::crash);
    emptyKeyboard();
    ShowPage(0, 0, flow().drawPage);
    burnCrashedBike();
    drawCentredText(15, "You Crashed!", 500, 0);
    drawCentredText(15, "You Crashed!", 300, 0);
    drawCentredText(15, "You Crashed!", 200, 587);
    drawCentredText(15, "You Crashed!", 600, 587);
    showGameOver();
    drawCentredText(-1, "Press any key...", 400, 350);
    emptyKeyboard();
    WaitForKey();

    if (ride().newBestTrick > 0) {
        announce("You set a new Best Trick!");
        writeScoreFile(withNewTrickName(recordBook()),
                       {.simulation = flow().gameMode != arcadeMode, .bestTrick = true});
    }
    roundEnd().highScoreTarget =
        flow().gameMode == arcadeMode ? recordBook().arcadeHighScore : recordBook().simHighScore;
    // A score equal to the record counts as a new high score.
    if (ride().score >= roundEnd().highScoreTarget) {
        announce("You set a new High Score!");
        writeScoreFile(withNewHighScore(recordBook()), {.simulation = flow().gameMode != arcadeMode,
                                                      .highScore = true,
                                                      .bestTrick = ride().newBestTrick > 0});
    }
}
