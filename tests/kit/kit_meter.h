// A meter for the kit's tests: a card of their own, whose clock records the
// work the kit reports instead of turning it into a machine's time.
#pragma once

#include <cstdint>
#include <memory>

#include "kit/kit_timing.h"
#include "kit/video_state.h"

struct KitMeterReading {
    int reports = 0;
    KitWork lastWork = KitWork::detectCard;
    int64_t lastUnits = 0;
    int retraces = 0;
};

inline KitMeterReading kitMeter;

class KitMeter final : public KitClock {
public:
    void WorkDone(KitWork work, int64_t units) override {
        ++kitMeter.reports;
        kitMeter.lastWork = work;
        kitMeter.lastUnits = units;
    }
    void WaitRetraces(int n) override { kitMeter.retraces += n; }
};

// A card as at power-on, with the meter as its clock and read from zero.
inline void ResetKitForTest() {
    static KitMeter meter;
    static const std::unique_ptr<VideoState> card = std::make_unique<VideoState>();
    currentCard = {card.get(), &meter};
    ResetVideo();
    kitMeter = {};
}
