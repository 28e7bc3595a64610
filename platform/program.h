// The program as a whole: options, machine, game. main() is a thin shell over
// RunProgram so that tests can run the whole program in-process.
#pragma once

#include <string>
#include <vector>

// Runs the program with the arguments that follow its name; returns the exit status.
int RunProgram(const std::vector<std::string>& args);

// The game's own entry: start-up and the main cycle of rounds. Returns only by
// ProgramEnd (Esc, an error report, the end of a script, --until).
void GameMain();
