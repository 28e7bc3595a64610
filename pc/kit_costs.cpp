#include "pc/kit_costs.h"

#include "pc/clock.h"
#include "pc/machine_profile.h"
#include "pc/machine.h"

namespace {

// The PC's clock as the kit sees it; it holds nothing, so every thread's card shares it.
class PcClockForKit final : public KitClock {
public:
    void WorkDone(KitWork work, int64_t units) override {
        if (work == KitWork::setMode) {
            MachineEvent mode;
            mode.kind = MachineEvent::Kind::modeSet;
            mode.atNs = pc().nowNs;
            running.observer->Notice(mode);
        }
        AdvanceClock(KitWorkCost(work, units));
    }
    void WaitRetraces(int n) override { AdvanceToRefresh(n); }
};

constinit PcClockForKit pcClockForKit;

} // namespace

int64_t KitWorkCost(KitWork work, int64_t units) {
    using namespace profile;
    switch (work) {
    case KitWork::detectCard: return detectCard;
    case KitWork::setMode: return setMode;
    case KitWork::setDrawPage: return setDrawPage;
    case KitWork::showPage: return showPage;
    case KitWork::clearPage: return clearPage;
    case KitWork::setPoint: return setPoint;
    case KitWork::getPoint: return getPoint;
    case KitWork::line: return lineCall + linePixel * units;
    case KitWork::circle: return circleCall + circlePixel * units;
    case KitWork::disc: return discCall + discPixel * units;
    case KitWork::text: return textCall + textPixel * units;
    case KitWork::rotate: return rotateCall + rotatePoint * units;
    case KitWork::translate: return translateCall + translatePoint * units;
    case KitWork::scale: return scaleCall + scalePoint * units;
    case KitWork::portWrite: return portWrite;
    }
    return 0;
}

KitClock& PcKitClock() { return pcClockForKit; }
