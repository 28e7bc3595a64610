#include "pc/round_report.h"

#include "pc/pc_state.h"

void ReportRoundEnd(const RoundEnd& round) {
    MachineEvent event;
    event.kind = MachineEvent::Kind::roundEnded;
    event.atNs = pc.nowNs;
    event.round = round;
    pc.observer->Notice(event);
}
