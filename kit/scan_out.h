// The scan-out: what the display makes of the shown page and the palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kit/video_state.h"

// A 6-bit DAC component as an 8-bit one: round(v * 255 / 63).
inline uint32_t DacTo8Bit(uint8_t v) { return ((v & 63u) * 255u + 31u) / 63u; }

// How a host lays out a pixel of 32 bits.
enum class PixelFormat {
    xrgb8888, // the number 0x00RRGGBB: the window's, and the pictures written to files
    rgba8888, // the bytes R, G, B and 255 (opaque) in memory, as a canvas's image data holds them
};

// The 256 palette entries as pixels of format.
using ScanOutColours = std::array<uint32_t, 256>;
ScanOutColours ScanOutColoursOf(const VideoState& card, PixelFormat format = PixelFormat::xrgb8888);

// The shown page's 800 x 600 bytes, row by row.
const uint8_t* ShownPageMemory(const VideoState& card);

// Rows firstRow .. firstRow + rowCount - 1 of the shown page through colours,
// into the same rows of pixels (a whole picture's buffer).
void ScanOutRows(const VideoState& card, const ScanOutColours& colours, int firstRow, int rowCount,
                 uint32_t* pixels);

// The shown page through the current palette: 800 x 600 of 0x00RRGGBB.
void ScanOutPicture(const VideoState& card, uint32_t* pixels);
std::vector<uint32_t> ScanOutPicture(const VideoState& card);
