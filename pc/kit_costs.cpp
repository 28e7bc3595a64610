/*
 * Connects the kit's work to the emulated clock through the kitTiming hooks. Once they are
 * installed, reported work is priced by KitWorkCost and passed to AdvanceClock. That call can scan
 * out refreshes or end the program by throwing.
 */
#include "pc/kit_costs.h"

#include "pc/clock.h"
#include "pc/machine_profile.h"
#include "pc/pc_state.h"

namespace {

void workDone(KitWork work, int64_t units) {
    if (work == KitWork::setMode) {
        MachineEvent mode;
        mode.kind = MachineEvent::Kind::modeSet;
        mode.atNs = pc.nowNs;
        // Noticed before the cost is added, so the event carries the time the mode set begins and
        // precedes the refreshes passed during it.
        pc.observer->Notice(mode);
    }
    AdvanceClock(KitWorkCost(work, units));
}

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
    // A line of 100 units costs 450,000 + 500 * 100 = 500,000 ns.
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

void InstallKitCosts() { kitTiming = {workDone, AdvanceToRefresh}; }

void UninstallKitCosts() { kitTiming = {}; }
