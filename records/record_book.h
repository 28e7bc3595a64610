// The nine record values, in the order of the score file.
#pragma once

#include <cstdint>
#include <string>

struct RecordBook {
    int16_t arcadeHighScore = 0;
    int16_t simHighScore = 0;
    int16_t arcadeTrickFlips = 0;
    int16_t arcadeTrickPoints = 0;
    std::string arcadeTrickName;
    int16_t simTrickFlips = 0;
    std::string simTrickName;
    int16_t simTrickPoints = 0;
    int16_t simTrickPercent = 0;
    friend bool operator==(const RecordBook&, const RecordBook&) = default;
};

extern RecordBook recordBook;
