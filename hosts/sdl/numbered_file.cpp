/*
 * Tries the numbers from 0001 upward, creating an empty file at each, and returns the path of the
 * first one it could create.
 */
#include "hosts/sdl/numbered_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "files/safe_file.h"

std::string ReserveNumberedFile(const std::string& base, const std::string& extension) {
    for (int n = 1; n <= 9999; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%04d.%s", base.c_str(), n, extension.c_str());
        // Creating the file is what takes the name: no look first.
        const int failure = CreateNewFile(name, "");
        if (failure == 0) {
            std::error_code ec;
            const std::filesystem::path full = std::filesystem::absolute(name, ec);
            return ec ? std::string(name) : full.string();
        }
        // EEXIST means only that this number is taken; another error is not about the number, so
        // trying further ones is pointless.
        if (failure != EEXIST) return "";
    }
    return "";
}
