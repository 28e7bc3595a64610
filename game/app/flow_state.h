// The globals of game flow. All zero or empty at load and after every restart.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int16_t arcadeMode = 0;
inline constexpr int16_t simulationMode = 1;

struct FlowState {
    int16_t gameMode = 0;   // 0 Arcade, 1 Simulation
    int16_t masterMode = 0; // 1 when the command line begins with the master word
    int16_t frameDelay = 0; // extra vertical retraces waited in every ride frame
    int16_t drawPage = 0;
    int16_t showPage = 0;
    std::string commandLine;
    bool operator==(const FlowState&) const = default;
};
