// The folder DOS runs the game in. A real folder is named by its path ("":
// the current folder); one in memory holds its files by name, and nothing
// outside the run reads or writes them.
#pragma once

#include <map>
#include <string>

struct DosFolder {
    std::string path;
    bool inMemory = false;
    std::map<std::string, std::string> files; // in memory
};
