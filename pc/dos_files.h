// The machine's files, as DOS gives them to the game: read and replaced
// through the program's safe file layer, with the run-time's messages.
#pragma once

#include <string>

#include "files/file_lock.h"
#include "files/file_operations.h"
#include "files/safe_file.h"

// The operations DOS's saves write with: those the machine was started with.
const FileOperations& DosFileOperations();

// The run-time's message for a failed file operation, in plain words.
std::string DosErrorMessage(int error);
