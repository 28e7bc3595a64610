// 800 x 600 RGB PNG files through libpng's simplified writer (no time stamp,
// so the same picture gives the same bytes).
#include "host/png_writer.h"

#include <png.h>

#include <vector>

#include "kit/kit.h"

bool WritePicturePng(const std::string& path, const uint32_t* pixels, std::string* error) {
    std::vector<uint8_t> rgb(static_cast<size_t>(screenWidth) * screenHeight * 3);
    for (size_t i = 0; i < static_cast<size_t>(screenWidth) * screenHeight; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = screenWidth;
    image.height = screenHeight;
    image.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    if (!ok && error) *error = image.message;
    png_image_free(&image);
    return ok;
}
