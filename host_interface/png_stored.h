// A PNG file made without a compression library: RGB or RGBA rows with no filter,
// in stored (uncompressed) deflate blocks. Any PNG reader reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Pixels of 0x00RRGGBB as rows of R, G, B bytes.
std::vector<uint8_t> RgbSamplesOf(const uint32_t* pixels, size_t count);

// The file's bytes for width x height pixels of 0x00RRGGBB.
std::vector<uint8_t> StoredPng(const uint32_t* pixels, int width, int height);
// The same for rows of samples: R, G, B bytes (channels 3) or R, G, B, A (4).
std::vector<uint8_t> StoredPng(const uint8_t* samples, int width, int height, int channels);
