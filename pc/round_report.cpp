/*
 * Stamps the start and end of a round with the emulated time and passes them to the observer,
 * which must be set by then.
 */
#include "pc/round_report.h"

#include "pc/pc_state.h"

namespace {

void report(MachineEvent::Kind kind, const RoundReport& round) {
    MachineEvent event;
    event.kind = kind;
    event.atNs = pc.nowNs;
    event.round = round;
    pc.observer->Notice(event);
}

} // namespace

void ReportRoundStart(const RoundReport& round) { report(MachineEvent::Kind::roundStarted, round); }

void ReportRoundEnd(const RoundReport& round) { report(MachineEvent::Kind::roundEnded, round); }
