// The emulated clock. Each advance that passes one or more refreshes is
// followed by one scan-out for all of them; the end of the run ends the
// program when the clock reaches it (or, finishing the last moment, at the
// step after).
#include "pc/clock.h"

#include <algorithm>
#include <cstdio>

#include "pc/display.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace {

void updateNextEvent() { pc().nextEventNs = std::min(RefreshNs(pc().nextRefresh), pc().untilNs); }

} // namespace

void SetEndOfRun(int64_t untilNs) {
    pc().untilNs = untilNs;
    updateNextEvent();
}

void AdvanceClock(int64_t ns) {
    if (pc().finishTheLastMoment && pc().nowNs >= pc().untilNs) EndProgram(ForcedEndStatus());
    if (ns > 0) pc().nowNs += ns;
    if (pc().nowNs < pc().nextEventNs) return;
    if (pc().nowNs >= RefreshNs(pc().nextRefresh)) {
        const int64_t first = pc().nextRefresh;
        const int64_t last = RefreshAtOrBefore(pc().nowNs);
        pc().nextRefresh = last + 1;
        updateNextEvent();
        ScanOutRefreshes(first, last);
    }
    if (pc().nowNs >= pc().untilNs && !pc().finishTheLastMoment) EndProgram(ForcedEndStatus());
}

void AdvanceToRefresh(int n) {
    if (n < 1) return;
    AdvanceClock(RefreshNs(pc().nextRefresh + n - 1) - pc().nowNs);
}

int64_t NowNs() { return pc().nowNs; }

double EmulatedMs() { return static_cast<double>(pc().nowNs) / 1e6; }

std::string MillisecondsText(int64_t ns) {
    // Below 2^50 ns (13 days) the double ns / 1e6 lies within an eighth of a
    // nanosecond of the exact quotient, and a time not on a half microsecond
    // is a nanosecond or more from the nearest rounding edge: both round alike.
    constexpr int64_t exactBelow = int64_t{1} << 50;
    if (ns < 0 || ns >= exactBelow || ns % 1000 == 500) {
        char text[48];
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(ns) / 1e6);
        return text;
    }
    const int64_t micros = ns / 1000 + (ns % 1000 > 500 ? 1 : 0);
    std::string text = std::to_string(micros / 1000);
    const auto thousandths = static_cast<int>(micros % 1000);
    text += '.';
    text += static_cast<char>('0' + thousandths / 100);
    text += static_cast<char>('0' + thousandths / 10 % 10);
    text += static_cast<char>('0' + thousandths % 10);
    return text;
}

int64_t RefreshesPassed() { return pc().nextRefresh - 1; }
