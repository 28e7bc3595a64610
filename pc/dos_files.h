// The machine's files, as DOS gives them to the game: in the folder the
// machine was handed (a real folder by its path, or one held in memory),
// read and replaced through the program's safe file layer, with the
// run-time's messages. Nothing here changes the process's current folder.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "files/file_lock.h"
#include "files/file_operations.h"
#include "files/safe_file.h"
#include "pc/dos_folder.h"

// The operations DOS's saves write with: those the machine was started with.
const FileOperations& DosFileOperations();

// The folder the machine was handed, as it is now (an in-memory folder with
// what the run saved into it).
const DosFolder& DosFolderNow();

// Reads the start of the file name of the machine's folder, at most limit
// bytes; more tells whether it goes on. Returns 0 or the errno of the failure.
int DosReadFile(const std::string& name, std::string& bytes, size_t limit, bool& more);

// Saves the file name of the machine's folder: under its lock, reads what it
// holds now (at most readLimit bytes, more telling whether it goes on; nullopt
// when it is missing or cannot be read) and replaces it, whole or not at all, by what newBytes
// makes of that. Returns 0 or the errno of the failure (the file is then as it was).
int DosSaveFile(const std::string& name, size_t readLimit,
                const std::function<std::string(const std::optional<std::string>& now, bool more)>& newBytes);

// The run-time's message for a failed file operation, in plain words.
std::string DosErrorMessage(int error);
