// The command line: the master word, or a frame delay.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::string_view masterWord = "brixwold";

// Does the command line begin with the master word, in any letter case?
bool beginsWithMasterWord(std::string_view commandLine);

// The frame delay a command line asks for: its numeric value rounded, halves
// to even; 0 when it does not begin with a number. A value outside -32768 to
// 32767 stops the program with "Overflow".
int16_t frameDelayOf(std::string_view commandLine);

// Reads the command line into flow.commandLine and sets masterMode (with the
// master greeting) or frameDelay from it.
void readCommandLine();
