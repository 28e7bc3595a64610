// The game's own entry: start-up and the main cycle of rounds.
#pragma once

// Returns only by the end of the program (Esc, an error report, the end of
// a key script, the end of the run).
void GameMain();
