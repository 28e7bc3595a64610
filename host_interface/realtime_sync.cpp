// Real-time pacing of a windowed run, done at scan-outs.
#include "host_interface/realtime_sync.h"

#include <chrono>
#include <thread>

int64_t SleepNeeded(RealtimeSync& sync, int64_t emulatedNs, int64_t realNs) {
    if (!sync.anchored) {
        sync = {true, realNs, emulatedNs};
        return 0;
    }
    // With both anchors at 0, 16 ms emulated at 10 ms real sleeps 6 ms.
    const int64_t dueRealNs = sync.anchorRealNs + (emulatedNs - sync.anchorEmulatedNs);
    if (dueRealNs > realNs) return dueRealNs - realNs;
    // A smaller lag keeps the anchor, so the machine runs without sleeping until it has caught up;
    // a stall moves it, and the lost time is dropped.
    if (realNs - dueRealNs > stallNs) sync = {true, realNs, emulatedNs};
    return 0;
}

namespace {

int64_t steadyNowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void sleepFor(int64_t ns) { std::this_thread::sleep_for(std::chrono::nanoseconds(ns)); }

} // namespace

RealClock SteadyRealClock() { return {steadyNowNs, sleepFor}; }
