/*
 * Turns the kit's work into emulated time. A table built at compile time holds a cost per call and
 * a cost per unit for each kind of work set in it; the clock object handed out with the card looks
 * the cost up and advances the running machine's clock by it.
 */
#include "pc/kit_costs.h"

#include "pc/clock.h"
#include "pc/machine_profile.h"
#include "pc/machine.h"

namespace {

constexpr KitCosts MakeKitCosts() {
    using namespace profile;
    KitCosts costs{};
    auto set = [&costs](KitWork work, int64_t call, int64_t unit = 0) {
        costs[static_cast<size_t>(work)] = {call, unit};
    };
    set(KitWork::detectCard, detectCard);
    set(KitWork::setMode, setMode);
    set(KitWork::setDrawPage, setDrawPage);
    set(KitWork::showPage, showPage);
    set(KitWork::clearPage, clearPage);
    set(KitWork::setPoint, setPoint);
    set(KitWork::getPoint, getPoint);
    set(KitWork::line, lineCall, linePixel);
    set(KitWork::circle, circleCall, circlePixel);
    set(KitWork::disc, discCall, discPixel);
    set(KitWork::text, textCall, textPixel);
    set(KitWork::rotate, rotateCall, rotatePoint);
    set(KitWork::translate, translateCall, translatePoint);
    set(KitWork::scale, scaleCall, scalePoint);
    set(KitWork::portWrite, portWrite);
    return costs;
}

constexpr KitCosts kitCosts = MakeKitCosts();

// The PC's clock as the kit sees it; it holds nothing, so every thread's card shares it.
class PcClockForKit final : public KitClock {
public:
    // The mode event goes out before the clock advances, so it carries the time the mode change
    // began.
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

// A line of 100 units costs 450'000 + 500 * 100 = 500'000 ns.
int64_t KitWorkCost(KitWork work, int64_t units) {
    const KitCost& cost = kitCosts[static_cast<size_t>(work)];
    return cost.call + cost.unit * units;
}

// The card points into machine, while its clock charges the thread's running machine, so both must
// be the same one.
CurrentCard PcCard(Machine& machine) {
    return {&machine.video, &pcClockForKit, &machine.pc.nowNs, &machine.pc.nextEventNs, &kitCosts};
}
