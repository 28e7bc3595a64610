// The program's outputs that are written as the run goes (the event log, the
// trace, the recording of the keys): a plain file made or emptied, or a
// pipe or device that takes the bytes (a terminal, /dev/null). Opened
// without blocking: a pipe that no program reads gives pipeWithoutReader
// at once instead of a hang.
#pragma once

#include <cstdio>
#include <string>

#include "files/file_errors.h"

// The open stream (written through stdio, closed with fclose), or null with
// the errno of the failure in error.
std::FILE* OpenOutputStream(const std::string& path, int& error);
