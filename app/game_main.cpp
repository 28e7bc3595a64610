// Start-up and the main cycle of rounds: title screen, run, round end and the
// restart, until Esc or an error ends the program.
#include "app/flow_state.h"
#include "app/restart.h"
#include "app/round_end.h"
#include "app/startup.h"
#include "platform/program.h"
#include "ride/ride_loop.h"

void GameMain() {
    for (;;) {
        startUp();
        runRide(flow.gameMode);
        runRoundEnd();
        restartProgram();
    }
}
