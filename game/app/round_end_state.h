// The globals of the round end. Zero or empty at load and after every restart.
#pragma once

#include <cstdint>

struct RoundEndState {
    int16_t highScoreTarget = 0;         // the current mode's high score
    bool operator==(const RoundEndState&) const = default;
};
