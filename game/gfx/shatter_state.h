// The globals of the game-over shatter. Zero or empty at load and after every restart.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int gameOverPixelsSize = 10001; // indices 0 to 10000, index 0 unused

struct ShatterState {
    std::vector<int16_t> gameOverPixels; // the captured colours of "GAME OVER", column by column
    bool operator==(const ShatterState&) const = default;
};
