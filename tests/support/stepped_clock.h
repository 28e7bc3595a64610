// A real clock of the test's own, so that a run in a window takes no real time.
#pragma once

#include <cstdint>

#include "host_interface/realtime_sync.h"

// Its time starts at 0 and passes only by the sleeps asked of it. One at a
// time: a RealClock is plain functions, so its time is kept in one place.
class SteppedRealClock {
public:
    SteppedRealClock() { passed() = 0; }
    SteppedRealClock(const SteppedRealClock&) = delete;
    SteppedRealClock& operator=(const SteppedRealClock&) = delete;
    ~SteppedRealClock() { passed() = 0; }

    RealClock clock() const {
        return {[] { return passed(); }, [](int64_t ns) { passed() += ns; }};
    }
    int64_t nowNs() const { return passed(); }
    void advance(int64_t ns) { passed() += ns; }

private:
    static int64_t& passed() {
        static int64_t ns = 0;
        return ns;
    }
};
