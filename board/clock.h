// The board's time: milliseconds since 1970 (UTC). Passed in, so that the
// tests can set it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

using BoardClock = std::function<int64_t()>;

inline int64_t RealTimeMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
