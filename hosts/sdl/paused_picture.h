// How the window shows a pause: the last picture dimmed, "Paused" written
// large over its middle in the card's own font. The host draws it on a copy;
// the game's picture and video memory stay as they are.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int pausedTextScale = 4; // each font pixel 4 x 4

// out becomes the paused picture of picture (800 x 600 of 0x00RRGGBB).
void DrawPausedPicture(const uint32_t* picture, std::vector<uint32_t>& out);

// A colour at three eighths of its brightness.
inline uint32_t Dimmed(uint32_t colour) { return ((colour >> 2) & 0x3F3F3Fu) + ((colour >> 3) & 0x1F1F1Fu); }
