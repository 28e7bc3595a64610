// How far in emulated time a run may be asked to go: --until, --shot and a
// key script's times and end. The emulated clock counts nanoseconds in 64
// bits; of what the machine computes from it, the system timer's tick count
// (the clock times 182) is the first to overflow, a little after 5.07e16 ns
// (about 1.6 years). The clock passes the end of a run by at most one step,
// the longest a frame delay of 32767 refreshes (under ten minutes), so the
// latest end leaves an hour's room and is rounded down to whole 1e9 ms.
#pragma once

#include <cstdint>

#include "pc/machine_profile.h"
#include "run_format/run_limits.h"

inline constexpr int64_t clockRangeNs =
    (INT64_MAX - (profile::timerTickDenominator - 1)) / profile::timerTickDenominator;
inline constexpr int64_t stepRoomNs = 3600 * profile::nsPerSecond;
static_assert(RefreshNs(32768) < stepRoomNs, "a frame delay's wait fits in the room");
inline constexpr int64_t latestEndMs = (clockRangeNs - stepRoomNs) / 1'000'000 / 1'000'000'000 * 1'000'000'000;
inline constexpr int64_t latestEndNs = latestEndMs * 1'000'000;
static_assert(latestEndMs == runLatestEndMs, "the run's format bounds times where the machine does");
// The display's refresh count at the latest end stays far from overflowing too.
static_assert(RefreshAtOrBefore(latestEndNs + stepRoomNs) < INT64_MAX / profile::nsPerSecond);
