/*
 * Answers come from the running machine's state; ending the program throws ProgramEnd.
 */
#include "pc/dos.h"

#include "pc/machine.h"

std::string CommandLine() { return pc().commandLine; }

void EndProgram(int status) { throw ProgramEnd{status}; }

int ForcedEndStatus() { return pc().errorReported ? 1 : 0; }
