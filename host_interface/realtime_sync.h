// Keeps the emulated clock in step with real time while a window is open:
// sleeps when the machine is ahead, re-anchors after a stall instead of racing.
#pragma once

#include <cstdint>

struct RealtimeSync {
    bool anchored = false;
    int64_t anchorRealNs = 0;
    int64_t anchorEmulatedNs = 0;
};

// Real time is more than this far ahead of the machine: a stall, not lag.
inline constexpr int64_t stallNs = 250'000'000;

// What to do at emulated time emulatedNs, real time realNs: the nanoseconds
// to sleep (0 when the machine is behind; re-anchors after a stall).
int64_t SleepNeeded(RealtimeSync& sync, int64_t emulatedNs, int64_t realNs);

// A monotonic clock and its sleep: the host's own, or a test's, so that a
// run in a window takes no real time.
struct RealClock {
    int64_t (*nowNs)();
    void (*sleepNs)(int64_t ns);
};

// The computer's steady clock and the thread's sleep.
RealClock SteadyRealClock();
