// The card, the mode, the two pages and the retrace waits.
#include <cstring>

#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/machine_profile.h"
#include "platform/video_state.h"

namespace {
constexpr int16_t cardCode = 1; // an SVGA card with 1 MB
}

int16_t DetectCard() {
    AdvanceClock(profile::detectCard);
    return cardCode;
}

int16_t SetMode800x600() {
    video.memory.fill(0);
    video.dac = DefaultPalette();
    video.dacIndex = 0;
    video.dacComponent = 0;
    video.drawPage = 0;
    video.shownPage = 0;
    LogEvent("mode");
    AdvanceClock(profile::setMode);
    return 1;
}

int16_t SetDrawPage(int16_t page) {
    video.drawPage = page & 1;
    AdvanceClock(profile::setDrawPage);
    return 1;
}

int16_t ShowPage(int16_t, int16_t, int16_t page) {
    video.shownPage = page & 1;
    AdvanceClock(profile::showPage);
    AdvanceToRefresh(1); // the next scan-out shows it
    return 1;
}

void WaitRetrace(int16_t n) {
    if (n > 0) AdvanceToRefresh(n);
}

void ClearPage(int16_t colour) {
    std::memset(PageMemory(video.drawPage), static_cast<uint8_t>(colour), pageBytes);
    AdvanceClock(profile::clearPage);
}
