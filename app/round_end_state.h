// The globals of the round end. Zero or empty at load and after every restart.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int gameOverPixelsSize = 10001; // indices 0 to 10000, index 0 unused

struct RoundEndState {
    std::vector<int16_t> gameOverPixels; // the captured colours of "GAME OVER", column by column
    int16_t highScoreTarget = 0;         // the current mode's high score
};

extern RoundEndState roundEnd;
