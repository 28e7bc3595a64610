// The variables of one run. Zero or empty at load and after every restart;
// the run set-up sets the few that do not start at zero.
#pragma once

#include <cstdint>
#include <string>

#include "pc/keyboard.h"

struct RideState {
    int16_t rampX = 0;
    int16_t rampHeight = 0;
    float speed = 0;
    float pitch = 0;
    float height = 0;
    float frontSpin = 0;
    float backSpin = 0;
    float flipAngle = 0;
    int16_t fallDivisor = 0; // 2 in Arcade, 3 in Simulation
    int16_t climb = 0;       // -1 not airborne, k > 0 rising by k, -2 falling
    int16_t recovery = 0;
    int16_t trickPoints = 0;
    int16_t frontFlips = 0;
    int16_t backFlips = 0;
    int16_t landingPoints = 0;
    int16_t landingPercent = 0;
    int16_t landedFrontFlips = 0;
    int16_t landedBackFlips = 0;
    int16_t score = 0;
    int16_t newBestTrick = 0;
    std::string newTrickName;
    KeyText frameKey;
    bool operator==(const RideState&) const = default;
};
