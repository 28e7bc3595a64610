#include "game/app/restart.h"

#include "game/app/game_state.h"

// Nothing stays in memory from one round to the next: the game's part of the
// machine goes back to its load-time value whole, which also releases every
// list. No file is open between rounds. The main cycle then goes on with
// start-up.
void restartProgram() { game() = GameState{}; }
