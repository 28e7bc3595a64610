// A meter for the kit's tests: it records the work the kit reports instead
// of turning it into a machine's time.
#pragma once

#include <cstdint>

#include "kit/kit_timing.h"
#include "kit/video_state.h"

struct KitMeterReading {
    int reports = 0;
    KitWork lastWork = KitWork::detectCard;
    int64_t lastUnits = 0;
    int retraces = 0;
};

inline KitMeterReading kitMeter;

// A card as at power-on, with the meter installed and read from zero.
inline void ResetKitForTest() {
    ResetVideo();
    kitMeter = {};
    kitTiming.workDone = [](KitWork work, int64_t units) {
        ++kitMeter.reports;
        kitMeter.lastWork = work;
        kitMeter.lastUnits = units;
    };
    kitTiming.waitRetraces = [](int n) { kitMeter.retraces += n; };
}
