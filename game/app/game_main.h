// The game's own entry: start-up and the main cycle of rounds.
#pragma once

#include <memory>

#include "pc/machine.h"

// Returns only by the end of the program (Esc, an error report, the end of
// a key script, the end of the run).
void GameMain();

// A machine for the game to run on: the card, the PC and the game's state.
std::unique_ptr<Machine> NewGameMachine();
