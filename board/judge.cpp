/*
 * Turns how a verifier process ended, and what it printed, into a Judgement. Judge sorts the
 * endings: some refuse the run for good, a finished one goes to FromAnswer, and a failure asks for
 * a retry. FromAnswer keeps the same split by two routes: it returns Refused when the run itself
 * breaks a rule, and throws when the answer is malformed, which Judge catches and makes a retry. A
 * new check must pick the route that fits its cause.
 */
#include "board/judge.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "board/board_rules.h"

namespace {

Verdict Refused(std::string reason) {
    Verdict v;
    v.status = RunStatus::refused;
    v.reason = std::move(reason);
    return v;
}

int64_t Whole(const nlohmann::json& value, const char* what) {
    if (!value.is_number()) throw std::invalid_argument(std::string(what) + " is not a number");
    // Goes through double, so 12.5 becomes 13. The bound lies just below 2^53, up to which a
    // double holds every whole number, and it must be tested before llround, whose result is
    // unspecified for values that do not fit.
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > 9e15)
        throw std::invalid_argument(std::string(what) + " is out of range");
    return static_cast<int64_t>(std::llround(number));
}

// A master word is there when the verifier names one (a non-empty word, true,
// or a number other than 0).
bool Present(const nlohmann::json& value) {
    if (value.is_null()) return false;
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_string()) return !value.get<std::string>().empty();
    if (value.is_number()) return value.get<double>() != 0;
    return true;
}

Verdict FromAnswer(const Job& job, const nlohmann::json& answer) {
    Verdict v;
    v.status = RunStatus::verified;
    v.endMs = Whole(answer.at("endMs"), "endMs");
    if (v.endMs > longestRunMs) return Refused("the run is longer than 2 emulated hours");
    for (const nlohmann::json& r : answer.at("rounds")) {
        Round round;
        round.mode = r.at("mode").get<std::string>();
        if (round.mode != "arcade" && round.mode != "simulation") throw std::invalid_argument("unknown mode");
        round.score = Whole(r.at("score"), "score");
        round.bestTrick = Whole(r.at("bestTrick"), "bestTrick");
        round.boosts = Whole(r.at("boosts"), "boosts");
        // An absent master reads as null here, which Present takes as false.
        round.master = Present(r.value("master", nlohmann::json()));
        round.delay = r.contains("delay") && !r.at("delay").is_null() ? Whole(r.at("delay"), "delay") : 0;
        // A round the run stopped in the middle of has no end of its own.
        round.endMs = r.contains("endMs") && !r.at("endMs").is_null() ? Whole(r.at("endMs"), "endMs") : v.endMs;
        // The position in the full answer. It stays with the round when the list is cut down
        // below, so round 2 of 4 is stored alone but still as index 2.
        round.index = static_cast<int64_t>(v.rounds.size());
        v.rounds.push_back(round);
    }
    // A run sent for one of its rounds lists that round alone: the rounds
    // before it were sent, each for itself, when they ended.
    if (job.round) {
        const auto count = static_cast<int64_t>(v.rounds.size());
        if (*job.round >= count) {
            return Refused("the run has no round " + std::to_string(*job.round) +
                           (count == 0 ? ": it has no rounds"
                                       : ": its rounds are 0 to " + std::to_string(count - 1) + ", counted from 0"));
        }
        // A copy, because the assignment that follows replaces the vector it comes from.
        const Round listed = v.rounds[static_cast<size_t>(*job.round)];
        v.rounds = {listed};
    }
    if (job.claimedScore) {
        // Starts below zero, so a run without rounds fails even a claim of 0. The list is already
        // cut to the round asked for: with scores 500 and 900, a claim of 900 for round 0 is
        // refused. A claim below the best score passes.
        int64_t best = -1;
        for (const Round& r : v.rounds) best = std::max(best, r.score);
        if (best < *job.claimedScore) return Refused(claimNotReached);
    }
    // Uses the end of the whole run, also when only one of its rounds is listed.
    v.category = CategoryOf(job.ticketIssuedMs, job.arrivedMs, v.endMs);
    // The day's ride exactly: a clock of 1000.25 is not the ride of 1000.
    const nlohmann::json& clock = answer.at("clock");
    if (!clock.is_number()) throw std::invalid_argument("clock is not a number");
    // Without a ticket, or on another clock, the day stays empty and the run is still verified.
    if (!job.ticketDay.empty() && clock.get<double>() == static_cast<double>(ClockOfDay(job.ticketDay))) {
        v.day = job.ticketDay;
    }
    return v;
}

} // namespace

Judgement Judge(const Job& job, const ChildResult& result) {
    Judgement j;
    switch (result.end) {
    // Parsing sits inside the try as well, so output that is not JSON leads to a retry and never
    // counts against the run.
    case ChildEnd::finished: try { j.verdict = FromAnswer(job, nlohmann::json::parse(result.output));
        } catch (const std::exception& e) {
            j.retry = true;
            j.why = std::string("the verifier's answer cannot be read: ") + e.what();
        }
        return j;
    case ChildEnd::refused: {
        std::string reason = result.errorLine.substr(0, 300);
        // The prefix is 11 characters long. It is cut off after the limit of 300, so a long
        // prefixed message keeps 289.
        if (reason.starts_with("farrowick: ")) reason.erase(0, 11);
        j.verdict = Refused(reason.empty() ? "the run cannot be replayed" : reason);
        return j;
    }
    // Running out of processor time or of real time is blamed on the run, so neither is tried
    // again.
    case ChildEnd::overCpu:
    case ChildEnd::overTime: j.verdict = Refused("the run takes longer to replay than a run of its length"); return j;
    case ChildEnd::wroteFile: j.verdict = Refused("the run tried to write a file while replaying"); return j;
    case ChildEnd::failed: break;
    }
    // Only a failure of the verifier gets here; the verdict keeps its defaults and is not meant to
    // be recorded.
    j.retry = true;
    j.why = result.detail + (result.errorLine.empty() ? "" : ": " + result.errorLine);
    return j;
}
