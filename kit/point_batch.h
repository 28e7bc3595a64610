// SetPoint and GetPoint many times over without a call and a look at the
// clock for each, for a caller that makes millions of them (the crash
// flames). A batch opens only when all the work it may do ends before the
// machine's next event (a refresh, the end of the run): nothing then looks at
// the page or the clock between its points, so doing them straight in the
// page and adding all their time at the end is the same as the calls one by
// one. Where it does not open, the caller makes the calls (PointCalls).
#pragma once

#include <algorithm>
#include <cstdint>

#include "kit/kit_points.h"
#include "kit/kit_timing.h"
#include "kit/kit_types.h"
#include "kit/pixel_ops.h"
#include "kit/video_state.h"

// Adds the time of `times` pieces of work without units, each as KitWorkDone would.
inline void KitWorkDoneTimes(KitWork work, int64_t times) {
    const CurrentCard& card = currentCard;
    if (card.nowNs != nullptr && work != KitWork::setMode) {
        const int64_t ends = *card.nowNs + (*card.costs)[static_cast<size_t>(work)].call * times;
        if (ends < *card.nextEventNs) {
            *card.nowNs = ends;
            return;
        }
    }
    for (int64_t i = 0; i < times; ++i) KitWorkDone(work);
}

class PointBatch {
public:
    // Opens for at most `points` calls of Get and Set, or gives false when
    // they might reach the next event (or the card keeps no time in line).
    bool Open(int64_t points) {
        const CurrentCard& card = currentCard;
        if (card.nowNs == nullptr) return false;
        const int64_t each = std::max((*card.costs)[static_cast<size_t>(KitWork::getPoint)].call,
                                      (*card.costs)[static_cast<size_t>(KitWork::setPoint)].call);
        if (*card.nowNs + points * each >= *card.nextEventNs) return false;
        page_ = DrawingPage();
        return true;
    }
    // As GetPoint.
    int16_t Get(int16_t x, int16_t y) {
        ++gets_;
        const int offset = y * screenWidth + x;
        return offset >= 0 && offset < pageBytes ? page_[offset] : 0;
    }
    // As SetPoint in replace mode.
    void Set(int16_t colour, int16_t x, int16_t y) {
        ++sets_;
        if (!OnScreen(x, y)) return;
        page_[y * screenWidth + x] = static_cast<uint8_t>(colour);
        MarkPointDrawn(y, x);
    }
    // The time of the points done passes.
    void Close() {
        KitWorkDoneTimes(KitWork::getPoint, gets_);
        KitWorkDoneTimes(KitWork::setPoint, sets_);
        gets_ = sets_ = 0;
    }

private:
    uint8_t* page_ = nullptr;
    int64_t gets_ = 0, sets_ = 0;
};

// The same points as the kit's calls, for the work a batch would not take.
struct PointCalls {
    static int16_t Get(int16_t x, int16_t y) { return GetPoint(x, y); }
    static void Set(int16_t colour, int16_t x, int16_t y) { SetPoint(drawReplace, colour, x, y); }
};
