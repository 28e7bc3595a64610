// The card, the mode, the two pages and the retrace waits.
#include "kit/kit.h"
#include "kit/kit_timing.h"
#include "kit/video_state.h"

namespace {
constexpr int16_t cardCode = 1; // an SVGA card with 1 MB
}

int16_t DetectCard() {
    KitWorkDone(KitWork::detectCard);
    return cardCode;
}

int16_t SetMode800x600() {
    ResetVideo();
    video().dac = DefaultPalette();
    KitWorkDone(KitWork::setMode);
    return 1;
}

int16_t SetDrawPage(int16_t page) {
    video().drawPage = page & 1;
    KitWorkDone(KitWork::setDrawPage);
    return 1;
}

int16_t ShowPage(int16_t, int16_t, int16_t page) {
    video().shownPage = page & 1;
    KitWorkDone(KitWork::showPage);
    KitWaitRetraces(1); // the next scan-out shows it
    return 1;
}

void WaitRetrace(int16_t n) {
    KitWaitRetraces(n);
}

void ClearPage(int16_t colour) {
    video().memory.ClearPage(video().drawPage, static_cast<uint8_t>(colour));
    KitWorkDone(KitWork::clearPage);
}
