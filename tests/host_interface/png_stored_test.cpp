// PNG files made without a compression library read back, through libpng,
// as the very pixels they were made of.
#include "host_interface/png_stored.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/png_pixels.h"

namespace {

// Sizes around the stored blocks' 65535 bytes: one block, just one more, many.
TEST(StoredPng, ReadsBackAsItsPixels) {
    const std::pair<int, int> sizes[] = {{1, 1}, {7, 3}, {21845, 1}, {21845, 2}, {800, 600}};
    for (const auto& [w, h] : sizes) {
        std::vector<uint32_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        uint32_t v = 0x123456;
        for (uint32_t& p : pixels) p = (v = v * 1103515245u + 12345u) & 0xffffffu;
        const std::vector<uint8_t> file = StoredPng(pixels.data(), w, h);
        const PngPixels read = decodePng({reinterpret_cast<const char*>(file.data()), file.size()});
        EXPECT_EQ(read.error, "") << w << "x" << h;
        EXPECT_EQ(read.pixels, pixels) << w << "x" << h;
        EXPECT_EQ(read.width, w);
        EXPECT_EQ(read.height, h);
    }
}

} // namespace
