// The time the kit's work takes is not the kit's business: the card only says
// what it did, and the machine it is part of turns that into time (and into
// the waits for the display's retrace). The kit reaches that machine through
// the card it draws on: each thread draws on the card of the machine it runs
// (`currentCard`), and a card outside a machine takes no time at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct VideoState;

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
inline constexpr size_t kitWorkKinds = static_cast<size_t>(KitWork::portWrite) + 1;

// What a piece of work costs a machine: its call, and each of its units.
struct KitCost {
    int64_t call = 0;
    int64_t unit = 0;
};
using KitCosts = std::array<KitCost, kitWorkKinds>;

// The clock of the machine a card is part of, as the kit sees it.
class KitClock {
public:
    virtual void WorkDone(KitWork work, int64_t units) = 0;
    virtual void WaitRetraces(int n) = 0; // n whole vertical retraces, n >= 1

protected:
    KitClock() = default;
    KitClock(const KitClock&) = default;
    KitClock& operator=(const KitClock&) = default;
    ~KitClock() = default;
};

// The card this thread draws on and its machine's clock: set while a machine
// runs on the thread (all null otherwise; no clock, no time).
//
// A machine's clock may also lend the kit its time, the time of its next
// event (a refresh, the end of the run) and its costs: work that ends before
// that event only adds its cost to the time, in line, without a call (the
// flames alone are millions of points). Work that reaches the event goes to
// WorkDone, which makes it happen, so the time and the events stay exactly
// those of calling WorkDone for every piece of work.
struct CurrentCard {
    VideoState* video = nullptr;
    KitClock* clock = nullptr;
    int64_t* nowNs = nullptr;
    const int64_t* nextEventNs = nullptr;
    const KitCosts* costs = nullptr;
};

extern constinit thread_local CurrentCard currentCard;

inline void KitWorkDone(KitWork work, int64_t units = 0) {
    const CurrentCard& card = currentCard;
    // The mode set is also an event the machine's watcher is told of.
    if (card.nowNs != nullptr && work != KitWork::setMode) {
        const KitCost& cost = (*card.costs)[static_cast<size_t>(work)];
        const int64_t ends = *card.nowNs + cost.call + cost.unit * units;
        if (ends < *card.nextEventNs) {
            *card.nowNs = ends;
            return;
        }
    }
    if (card.clock != nullptr) card.clock->WorkDone(work, units);
}
inline void KitWaitRetraces(int n) {
    if (n > 0 && currentCard.clock != nullptr) currentCard.clock->WaitRetraces(n);
}
