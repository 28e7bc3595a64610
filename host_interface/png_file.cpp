// What every build's PNG writer shares: the screen's pixels as samples, and
// the file written through the safe file layer.
#include "host_interface/png_writer.h"

#include "files/file_errors.h"
#include "files/safe_file.h"
#include "host_interface/png_stored.h"
#include "kit/kit.h"

std::vector<uint8_t> PicturePngBytes(const uint32_t* pixels) {
    const std::vector<uint8_t> rgb = RgbSamplesOf(pixels, static_cast<size_t>(screenWidth) * screenHeight);
    return PngFileBytes({rgb.data(), screenWidth, screenHeight, false});
}

bool WritePicturePng(const std::string& path, const uint32_t* pixels, std::string* error) {
    const std::vector<uint8_t> bytes = PicturePngBytes(pixels);
    if (bytes.empty()) {
        if (error != nullptr) *error = "the picture could not be encoded";
        return false;
    }
    const int failure =
        ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (failure != 0 && error != nullptr) *error = FileErrorText(failure);
    return failure == 0;
}
