// The program's outputs that are written as the run goes (the event log, the
// trace, the recording of the keys): a plain file made or emptied, or a
// pipe or device that takes the bytes (a terminal, /dev/null). Opened
// without blocking: a pipe that no program reads gives pipeWithoutReader
// at once instead of a hang.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "files/file_errors.h"

// What an output does with a plain file already at its path: empties it, or
// keeps it whole and fails with EEXIST (checked and created in one step, so
// that a file made by another program meanwhile is kept too).
enum class ExistingFile { emptied, kept };

// The open stream (written through stdio, closed with fclose), or null with
// the errno of the failure in error.
std::FILE* OpenOutputStream(const std::string& path, int& error, ExistingFile existing = ExistingFile::emptied);

// Writes lines (each ended by its line end) to a stream that is written so
// only (the recording of a run), straight to its file: a program killed
// after the call leaves them there. A write that fails part way (a
// file-size limit, a full disk) leaves a plain file cut back to its last
// whole line, and failure set to its errno; once failure is set, nothing
// more is written, since the lines after a lost one would be wrong. False
// when the lines were not all written.
bool WriteWholeLines(std::FILE* stream, std::string_view lines, int& failure);
