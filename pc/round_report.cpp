/*
 * Keeps the round under way in the machine and tells the observer of its start and end. Progress
 * only updates the kept report; progress, end and cut do nothing unless a round has started.
 */
#include "pc/round_report.h"

#include "pc/machine.h"

namespace {

void notice(MachineEvent::Kind kind, const RoundReport& round) {
    MachineEvent event;
    event.kind = kind;
    event.atNs = pc().nowNs;
    event.round = round;
    running.observer->Notice(event);
}

// The program's word of now, with the start the machine keeps; the time its
// score was first had is noted.
void take(const RoundReport& round) {
    RoundUnderWay& underWay = pc().round;
    const int64_t startNs = underWay.latest.startNs;
    underWay.latest = round;
    underWay.latest.startNs = startNs;
    // try_emplace keeps the first time: a score had at 100 ns and again at 200 stays at 100.
    underWay.firstReachedNs.try_emplace(round.score, pc().nowNs);
}

void end(RoundEnding ending) {
    RoundReport round = pc().round.latest;
    round.endNs = pc().nowNs;
    round.ending = ending;
    // Counted from the round's start: begun at 1000 and reached at 4000 gives 3000. The lookup
    // finds the score because take has recorded it.
    round.reachedNs = pc().round.firstReachedNs.at(round.score) - round.startNs;
    // Cleared before the observer hears of it, so a later cut finds no round to end.
    pc().round = {};
    notice(MachineEvent::Kind::roundEnded, round);
}

} // namespace

void ReportRoundStart(const RoundReport& round) {
    pc().round = {};
    pc().round.started = true;
    pc().round.latest.startNs = pc().nowNs;
    take(round);
    notice(MachineEvent::Kind::roundStarted, pc().round.latest);
}

void ReportRoundProgress(const RoundReport& round) {
    if (pc().round.started) take(round);
}

void ReportRoundEnd(const RoundReport& round, RoundEnding ending) {
    if (!pc().round.started) return;
    take(round);
    end(ending);
}

void ReportRoundCut() {
    if (pc().round.started) end(RoundEnding::cut);
}
