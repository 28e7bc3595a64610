// Start-up and the main cycle of rounds: title screen, run, round end and the
// restart, until Esc or an error ends the program.
#include "game/app/flow_state.h"
#include "game/app/restart.h"
#include "game/app/round_end.h"
#include "game/app/startup.h"
#include "game/app/game_main.h"
#include "game/ride/ride_loop.h"
#include "game/ride/ride_trace.h"
#include "game/ride/round_facts.h"
#include "game/app/game_state.h"

void GameMain() {
    // The program as loaded: every variable zero or empty, no run traced yet.
    // (A test may run the program many times in one process.)
    resetRideTrace();
    restartProgram();
    for (;;) {
        startUp();
        ReportRoundStart(roundReport());
        runRide(flow().gameMode);
        runRoundEnd();
        restartProgram();
    }
}

std::unique_ptr<Machine> NewGameMachine() { return std::make_unique<GameMachine>(); }
