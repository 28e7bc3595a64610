// The scan-out: what the display makes of the shown page and the palette.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/video_state.h"

// A 6-bit DAC component as an 8-bit one: round(v * 255 / 63).
inline uint32_t DacTo8Bit(uint8_t v) { return ((v & 63u) * 255u + 31u) / 63u; }

// The shown page through the current palette: 800 x 600 of 0x00RRGGBB.
void ScanOutPicture(const VideoState& card, uint32_t* pixels);
std::vector<uint32_t> ScanOutPicture(const VideoState& card);
