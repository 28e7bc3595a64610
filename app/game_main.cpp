// Start-up and the main cycle of rounds: title screen, run, round end and the
// restart, until Esc or an error ends the program.
#include "app/flow_state.h"
#include "app/restart.h"
#include "app/round_end.h"
#include "app/startup.h"
#include "app/game_main.h"
#include "ride/ride_loop.h"
#include "ride/ride_trace.h"

void GameMain() {
    // The program as loaded: every variable zero or empty, no run traced yet.
    // (A test may run the program many times in one process.)
    resetRideTrace();
    restartProgram();
    for (;;) {
        startUp();
        runRide(flow.gameMode);
        runRoundEnd();
        restartProgram();
    }
}
