// DOS as the game meets it: the command line it hands over and the end of
// the program with an exit status.
#pragma once

#include <string>

// The command line as DOS hands it over: the text after the program's name,
// blanks in front removed, a to z upper-cased, blanks at the end kept.
std::string CommandLine();

// The end of the program: unwinds to the machine's run, which returns the status.
struct ProgramEnd {
    int status = 0;
};
[[noreturn]] void EndProgram(int status);

// The status of an end that is not the game's choice (no key to come, the
// end of the run, the window closed): 1 once an error has been reported.
int ForcedEndStatus();
