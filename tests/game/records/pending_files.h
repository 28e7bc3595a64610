// The pending files of saves of the score file that lie in a folder: after
// any save, done or failed, there must be none.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "files/safe_file.h"
#include "game/records/score_file.h"

inline std::vector<std::string> pendingScoreFiles(const std::filesystem::path& folder = ".") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (IsPendingFileName(name, scoreFileName)) names.push_back(name);
    }
    return names;
}
