// PNG files made without a compression library read back, through libpng,
// as the very pixels they were made of.
#include "host_interface/png_stored.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint32_t> readWithLibpng(const std::vector<uint8_t>& file, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, file.data(), file.size()) == 0) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    png_image_free(&image);
    if (!ok) return {};
    std::vector<uint32_t> pixels(rgb.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return pixels;
}

// Sizes around the stored blocks' 65535 bytes: one block, just one more, many.
TEST(StoredPng, ReadsBackAsItsPixels) {
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {21845, 1}, {21845, 2}, {800, 600}};
    for (const auto& [w, h] : sizes) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        uint32_t v = 0x123456;
        for (uint32_t& p : pixels) p = (v = v * 1103515245u + 12345u) & 0xffffffu;
        int width = 0, height = 0;
        EXPECT_EQ(readWithLibpng(StoredPng(pixels.data(), w, h), width, height), pixels) << w << "x" << h;
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
    }
}

} // namespace
