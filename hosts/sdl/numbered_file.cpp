#include "hosts/sdl/numbered_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

std::string ReserveNumberedFile(const std::string& base, const std::string& extension) {
    for (int n = 1; n <= 9999; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%04d.%s", base.c_str(), n, extension.c_str());
        const int fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0) {
            ::close(fd);
            std::error_code ec;
            const std::filesystem::path full = std::filesystem::absolute(name, ec);
            return ec ? std::string(name) : full.string();
        }
        if (errno != EEXIST) return "";
    }
    return "";
}
