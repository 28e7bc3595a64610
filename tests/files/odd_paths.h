// What a player may find where a file should be: a pipe, a device, a
// folder. Each is made in the current folder under the name asked for.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

enum class OddPath { fifo, linkToDevZero, folder };

inline const char* OddPathName(OddPath odd) {
    switch (odd) {
    case OddPath::fifo: return "a FIFO";
    case OddPath::linkToDevZero: return "a link to /dev/zero";
    case OddPath::folder: return "a folder";
    }
    return "";
}

inline void MakeOddPath(OddPath odd, const std::string& path) {
    switch (odd) {
    case OddPath::fifo: ::mkfifo(path.c_str(), 0644); break;
    case OddPath::linkToDevZero: std::filesystem::create_symlink("/dev/zero", path); break;
    case OddPath::folder: std::filesystem::create_directory(path); break;
    }
}

inline constexpr OddPath oddPaths[] = {OddPath::fifo, OddPath::linkToDevZero, OddPath::folder};
