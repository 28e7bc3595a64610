// --dir: the folder the game runs in, with its records file.
#pragma once

#include <string>
#include <string_view>

#include "files/file_operations.h"

// Makes dir (and its parents) when missing and writes the records file as
// shipped there when it has none; an existing file is never touched, and the
// process's current folder stays what it was. False with a one-line message
// when the folder cannot be made or given its records file (then there is
// no records file there).
bool MakeScoreFolder(const std::string& dir, const std::string& recordsFile, std::string_view asShipped,
                     std::string& error, const FileOperations& operations = {});
