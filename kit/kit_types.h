// The kit's plain values: a point of a run, the draw modes and the sizes of
// the screen, the pages and the font.
#pragma once

#include <cstdint>

// One point of a run handed to the transforms: exactly 4 bytes, packed.
struct Point2 {
    int16_t x = 0;
    int16_t y = 0;
    friend bool operator==(const Point2&, const Point2&) = default;
};
static_assert(sizeof(Point2) == 4);

// Draw modes: 0 nothing, 1 replace, 2 XOR, 3 OR, any other value AND.
inline constexpr int16_t drawNothing = 0;
inline constexpr int16_t drawReplace = 1;
inline constexpr int16_t drawXor = 2;
inline constexpr int16_t drawOr = 3;

inline constexpr int screenWidth = 800;
inline constexpr int screenHeight = 600;
inline constexpr int pageBytes = 512 * 1024;    // a page is 800 bytes a row
inline constexpr int videoBytes = 2 * pageBytes; // 1 MB of video memory
inline constexpr int fontWidth = 8;
inline constexpr int fontHeight = 14;
