// The colours the game names: palette indices of the default palette.
#pragma once

#include <cstdint>

inline constexpr int16_t white = 15;
