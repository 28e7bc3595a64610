// Start-up and the main cycle of rounds.
#include "platform/machine.h"
#include "platform/program.h"

void GameMain() { EndProgram(0); }
