// --dir: the folder the game runs in, with the score file that comes with the game.
#pragma once

#include <string>
#include <string_view>

// The shipped bikehigh.sco, compiled into the program.
std::string_view DefaultScoreFileBytes();

// Makes dir (and its parents) when missing, enters it and writes the default
// bikehigh.sco there when it has none; an existing score file is never
// touched. False with a one-line message when the folder cannot be made,
// entered or given its score file.
bool EnterScoreFolder(const std::string& dir, std::string& error);
