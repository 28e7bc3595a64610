// The window's files under numbers: farrowick-0001.png, farrowick-0001.gif, ...
#pragma once

#include <string>

// Makes the next free name base-NNNN.extension in the current folder, created
// empty and anew (O_EXCL), so that two windows never take the same name; its
// whole path, or "" when none is left or the folder cannot be written.
std::string ReserveNumberedFile(const std::string& base, const std::string& extension);
