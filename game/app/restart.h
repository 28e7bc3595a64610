// The restart after every round: the whole game back to its state at load.
#pragma once

void restartProgram();
