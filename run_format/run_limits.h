// How far in emulated time a run may go: the latest time a key script's
// keys and end may name. The machine's own reasons for this bound (its clock
// and timer counts) are in program/time_limits.h, which holds it to them.
#pragma once

#include <cstdint>

inline constexpr int64_t runLatestEndMs = 50'000'000'000;
inline constexpr int64_t runLatestEndNs = runLatestEndMs * 1'000'000;
