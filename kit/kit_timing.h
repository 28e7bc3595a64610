// The time the kit's work takes is not the kit's business: the card only says
// what it did, and the machine it is part of turns that into time (and into
// the waits for the display's retrace). The kit reaches that machine through
// the card it draws on: each thread draws on the card of the machine it runs
// (`currentCard`), and a card outside a machine takes no time at all.
#pragma once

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
// runs on the thread (both null otherwise; no clock, no time).
struct CurrentCard {
    VideoState* video = nullptr;
    KitClock* clock = nullptr;
};

extern constinit thread_local CurrentCard currentCard;

inline void KitWorkDone(KitWork work, int64_t units = 0) {
    if (currentCard.clock != nullptr) currentCard.clock->WorkDone(work, units);
}
inline void KitWaitRetraces(int n) {
    if (n > 0 && currentCard.clock != nullptr) currentCard.clock->WaitRetraces(n);
}
