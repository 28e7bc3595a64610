#include "board/judge.h"

#include <string>

#include "board/board_rules.h"
#include "run_format/verified_run.h"

namespace {

Verdict Refused(std::string reason) {
    Verdict v;
    v.status = RunStatus::refused;
    v.reason = std::move(reason);
    return v;
}

Round RoundOf(const VerifiedRound& r, int64_t index) {
    Round round;
    round.index = index;
    round.mode = r.simulation ? "simulation" : "arcade";
    round.score = r.score;
    round.bestTrick = r.bestTrick;
    round.boosts = r.boosts;
    round.master = r.master;
    round.delay = r.delay;
    round.startUs = r.startNs / 1000;
    round.endUs = r.endNs / 1000;
    round.ending = RoundEndingName(r.ending);
    round.reachedUs = r.reachedNs / 1000;
    round.ride = r.ride;
    return round;
}

std::string NotListedReason(const Round& r) {
    const std::string which = "round " + std::to_string(r.index);
    if (r.ending == "esc") {
        return which + " ended with Esc, for which the game keeps no score: it can be watched, but is on no board";
    }
    return which + " had not ended when the run did: only a round that ended in a crash is listed";
}

// Why a verified round is open rather than live, in a player's words, or ""
// when it is live: its run's clock is its game ticket's, and its round
// ticket's age fits its length.
std::string OpenReasonOf(const Job& job, double runClock, const Round& round) {
    switch (job.game) {
    case TicketState::none: return "the game had no ticket from this board";
    case TicketState::unknown: return "the game's ticket is not one this board gave, or it had expired";
    case TicketState::otherGame:
    case TicketState::used: return "the game's ticket had already served another game";
    case TicketState::valid: break;
    }
    if (runClock != static_cast<double>(job.gameClock)) return "the run's clock is not the one its game's ticket gave";
    switch (job.roundTicket) {
    case TicketState::none: return "the round was sent without its round ticket";
    case TicketState::unknown: return "the round's ticket is not one this board gave, or it had expired";
    case TicketState::otherGame: return "the round's ticket is another game's";
    case TicketState::used: return "the round's ticket already came with another round";
    case TicketState::valid: break;
    }
    const int64_t lengthMs = (round.endUs - round.startUs) / 1000;
    return TimingProblem(job.arrivedMs - job.roundIssuedMs, lengthMs);
}

Verdict FromAnswer(const Job& job, const VerifiedRun& answer) {
    Verdict v;
    v.status = RunStatus::verified;
    v.endMs = answer.endNs / 1000000;
    if (answer.endNs > longestRunMs * 1000000) return Refused("the run is longer than 2 emulated hours");
    for (const VerifiedRound& r : answer.rounds) v.rounds.push_back(RoundOf(r, static_cast<int64_t>(v.rounds.size())));
    const auto count = static_cast<int64_t>(v.rounds.size());
    if (job.round >= count) {
        return Refused("the run has no round " + std::to_string(job.round) +
                       (count == 0 ? ": it has no rounds"
                                   : ": its rounds are 0 to " + std::to_string(count - 1) + ", counted from 0"));
    }
    const Round& listed = v.rounds[static_cast<size_t>(job.round)];
    if (job.claimedScore && listed.score < *job.claimedScore) {
        Verdict refused = Refused(claimNotReached);
        refused.rounds = v.rounds;
        return refused;
    }
    if (listed.ending != "crash") {
        v.reason = NotListedReason(listed);
        return v;
    }
    v.listed = job.round;
    v.openReason = OpenReasonOf(job, answer.clockSeconds, listed);
    v.category = v.openReason.empty() ? Category::live : Category::open;
    // The day's ride exactly: a clock of 1000.25 is not the ride of 1000.
    if (job.game == TicketState::valid && !job.gameDay.empty() &&
        answer.clockSeconds == static_cast<double>(job.gameClock)) {
        v.day = job.gameDay;
    }
    return v;
}

} // namespace

Judgement Judge(const Job& job, const ChildResult& result) {
    Judgement j;
    switch (result.end) {
    case ChildEnd::finished: {
        VerifiedRun answer;
        std::string error;
        if (!ReadVerifiedRunJson(result.output, answer, error)) {
            j.retry = true;
            j.why = "the verifier's answer cannot be read: " + error;
            return j;
        }
        j.verdict = FromAnswer(job, answer);
        return j;
    }
    case ChildEnd::refused: {
        std::string reason = result.errorLine.substr(0, 300);
        if (reason.starts_with("farrowick: ")) reason.erase(0, 11);
        j.verdict = Refused(reason.empty() ? "the run cannot be replayed" : reason);
        return j;
    }
    case ChildEnd::overCpu:
    case ChildEnd::overTime: j.verdict = Refused("the run takes longer to replay than a run of its length"); return j;
    case ChildEnd::wroteFile: j.verdict = Refused("the run tried to write a file while replaying"); return j;
    case ChildEnd::failed: break;
    }
    j.retry = true;
    j.why = result.detail + (result.errorLine.empty() ? "" : ": " + result.errorLine);
    return j;
}
