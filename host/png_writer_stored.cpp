// 800 x 600 RGB PNG files written without libpng, for builds that have none
// (the browser's).
#include "host/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/png_stored.h"
#include "kit/kit.h"

bool WritePicturePng(const std::string& path, const uint32_t* pixels, std::string* error) {
    const std::vector<uint8_t> bytes = StoredPng(pixels, screenWidth, screenHeight);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file != nullptr && std::fclose(file) != 0) ok = false;
    if (!ok && error) *error = std::strerror(errno);
    return ok;
}
