// The time the kit's work takes is not the kit's business: the card only says
// what it did, and the machine it runs in turns that into time (and into the
// waits for the display's retrace). Until a machine installs its timing, the
// kit's work takes no time at all.
#pragma once

#include <cstdint>

enum class KitWork {
    detectCard,
    setMode,
    setDrawPage,
    showPage,
    clearPage,
    setPoint,
    getPoint,
    line,      // units: pixels written
    circle,    // units: pixels written
    disc,      // units: pixels written
    text,      // units: pixels on the screen
    rotate,    // units: points
    translate, // units: points
    scale,     // units: points
    portWrite,
};

struct KitTiming {
    void (*workDone)(KitWork work, int64_t units) = nullptr;
    void (*waitRetraces)(int n) = nullptr; // n whole vertical retraces, n >= 1
};

// The machine's timing, installed by the machine when it starts.
extern KitTiming kitTiming;

inline void KitWorkDone(KitWork work, int64_t units = 0) {
    if (kitTiming.workDone != nullptr) kitTiming.workDone(work, units);
}
inline void KitWaitRetraces(int n) {
    if (n > 0 && kitTiming.waitRetraces != nullptr) kitTiming.waitRetraces(n);
}
