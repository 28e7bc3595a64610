// --dir: the folder the game runs in, with its records file.
#pragma once

#include <string>
#include <string_view>

#include "files/file_operations.h"

// Makes dir (and its parents) when missing, enters it and writes the records
// file as shipped there when it has none; an existing file is never touched.
// False with a one-line message when the folder cannot be made, entered or
// given its records file (then there is no records file there).
bool EnterScoreFolder(const std::string& dir, const std::string& recordsFile, std::string_view asShipped,
                      std::string& error, const FileOperations& operations = {});
