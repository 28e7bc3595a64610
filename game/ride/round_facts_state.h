// What the game tells the machine of a round beyond the ride's own
// variables: the most flips of one landing and the "~" presses that
// multiplied the score. Zero at load and after every restart.
#pragma once

#include <cstdint>

struct RoundFactsState {
    int16_t bestTrick = 0; // the larger of a scored landing's front and back flips, the most of the round
    int32_t boosts = 0;
    bool operator==(const RoundFactsState&) const = default;
};
