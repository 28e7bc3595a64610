// The emulated clock. Each advance that passes one or more refreshes is
// followed by one scan-out for all of them; the end of the run ends the
// program when the clock reaches it (or, finishing the last moment, at the
// step after).
#include "pc/clock.h"

#include <algorithm>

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

int64_t RefreshesPassed() { return pc().nextRefresh - 1; }
