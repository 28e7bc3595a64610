/*
 * Prepares a round and then lets the title screen choose its mode; the main cycle runs it again
 * after every restart, which empties the state filled here.
 */
#include "game/app/startup.h"

#include <cmath>

#include "game/app/command_line.h"
#include "game/app/flow_state.h"
#include "game/app/title_screen.h"
#include "game/gfx/bike_model.h"
#include "kit/kit.h"
#include "pc/timer.h"
#include "pc/random.h"
#include "kit/numbers.h"
#include "game/records/score_file.h"
#include "game/app/game_state.h"

uint32_t seedFromTimeOfDay(double secondsSinceMidnight) {
    const double hundredths = RoundHalfEven(secondsSinceMidnight * 100.0);
    // Negated so that NaN gives 0 too; 1.5 seconds passes as 150.
    if (!(hundredths > 0.0)) return 0;
    return static_cast<uint32_t>(std::fmod(hundredths, 4294967296.0));
}

void prepareRound() {
    bike().bikePose.assign(pointListSize, Point2{});
    bike().bikeModel.assign(pointListSize, Point2{});
    SeedRandom(seedFromTimeOfDay(TimeOfDaySeconds()));
    // The card and the mode set say how they went; the game goes on regardless.
    [[maybe_unused]] const int16_t card = DetectCard();
    [[maybe_unused]] const int16_t modeSet = SetMode800x600();
    loadRecordBook();
    flow().drawPage = 1;
    // Comes after the mode is set, since the master word brings a greeting onto the screen.
    readCommandLine();
}

void startUp() {
    prepareRound();
    flow().gameMode = runTitleScreen();
}
