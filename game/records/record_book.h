// The nine record values, in the order of the score file.
#pragma once

#include <cstdint>
#include <optional>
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

// Does a trick beat the best trick of book? In Arcade more flips do; in
// Simulation more flips landed at more than half the recorded percentage
// (the exact half: 45 beats a recorded 89).
bool arcadeTrickBeats(int16_t flips, const RecordBook& book);
bool simTrickBeats(int16_t flips, int16_t landingPercent, const RecordBook& book);

// The score file as this game last read or wrote it. A save that finds the
// file so knows that no other game has saved in between.
struct ScoreFileState {
    std::optional<std::string> lastSeen;
    bool operator==(const ScoreFileState&) const = default;
};
