// board_load: the board under load, from outside. Reads and submissions at
// set rates against the front ends, then the checks: every accepted run
// ended exactly once, none lost, and the reads' latencies overall and after
// each fault. bench/board_load.sh sets up the board and its faults.
// Usage: board_load --front URL [--front URL]... --run FILE --database URL
//                   [--reads N] [--submissions N] [--seconds S] [--drain-seconds S]
//                   [--players N] [--faults FILE] [--window-seconds S] [--report FILE] [--note TEXT]...
//                   [--verdict-log FILE]...   (the workers' standard error)
//        board_load --run FILE --sample N   (the link fragments of the first N runs, one a line)
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/board_load/latency.h"
#include "bench/board_load/ledger.h"
#include "bench/board_load/load_driver.h"
#include "bench/board_load/run_variants.h"
#include "bench/board_load/stored_runs.h"

namespace {

constexpr double readGoalMs = 50;

struct Options {
    LoadSettings load;
    std::string run;
    std::string database;
    std::string faults;
    std::string report;
    std::vector<std::string> notes;
    std::vector<std::string> verdictLogs;
    double windowSeconds = 10;
    int sample = -1;
};

double Number(const std::string& option, const std::string& value, double least, double most) {
    char* end = nullptr;
    const double n = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || !(n >= least && n <= most)) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", least, most);
        throw std::invalid_argument(option + " takes a number from " + range);
    }
    return n;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) throw std::invalid_argument(name + " needs a value");
        const std::string value = argv[++i];
        if (name == "--front") {
            o.load.fronts.push_back(value);
        } else if (name == "--run") {
            o.run = value;
        } else if (name == "--database") {
            o.database = value;
        } else if (name == "--reads") {
            o.load.readsPerSecond = Number(name, value, 0, 100000);
        } else if (name == "--submissions") {
            o.load.submissionsPerSecond = Number(name, value, 0, 10000);
        } else if (name == "--seconds") {
            o.load.seconds = Number(name, value, 1, 86400);
        } else if (name == "--drain-seconds") {
            o.load.drainSeconds = Number(name, value, 0, 86400);
        } else if (name == "--players") {
            o.load.players = static_cast<int>(Number(name, value, 1, 1000000));
        } else if (name == "--faults") {
            o.faults = value;
        } else if (name == "--window-seconds") {
            o.windowSeconds = Number(name, value, 1, 3600);
        } else if (name == "--report") {
            o.report = value;
        } else if (name == "--verdict-log") {
            o.verdictLogs.push_back(value);
        } else if (name == "--note") {
            o.notes.push_back(value);
        } else if (name == "--sample") {
            o.sample = static_cast<int>(Number(name, value, 1, 1000));
        } else {
            throw std::invalid_argument("unknown option " + name);
        }
    }
    if (o.run.empty()) throw std::invalid_argument("--run names the recorded run the submissions vary");
    if (o.sample < 0 && (o.load.fronts.empty() || o.database.empty())) {
        throw std::invalid_argument("--front and --database are needed");
    }
    return o;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string LatencyLine(const std::string& what, const LatencySummary& s) {
    char line[200];
    std::snprintf(line, sizeof line, "  %-40s p50 %7.2f ms  p99 %7.2f ms  max %8.2f ms  (%lld)", what.c_str(), s.p50,
                  s.p99, s.max, static_cast<long long>(s.count));
    return line;
}

template <typename Map>
std::string Counts(const Map& counts) {
    std::string text;
    for (const auto& [key, n] : counts) {
        text += (text.empty() ? "" : ", ") + (key == 0 ? std::string("no answer") : std::to_string(key)) + ": " +
                std::to_string(n);
    }
    return text.empty() ? "none" : text;
}

std::string Some(const std::vector<std::string>& ids) {
    std::string text;
    for (size_t i = 0; i < ids.size() && i < 5; ++i) text += " " + ids[i];
    return ids.size() > 5 ? text + " ..." : text;
}

int64_t TodayStartMs() {
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    return now.count() / 86400000 * 86400000;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = Parse(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "board_load: %s\n", e.what());
        return 2;
    }
    RunVariants runs;
    std::string error;
    if (!runs.Load(o.run, error)) {
        std::fprintf(stderr, "board_load: %s\n", error.c_str());
        return 2;
    }
    if (o.sample > 0) {
        for (int n = 0; n < o.sample; ++n) std::printf("%s\n", runs.Fragment(n).c_str());
        return 0;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    o.load.firstDayMs = TodayStartMs();
    const LoadResults r = RunLoad(o.load, runs);
    std::ostringstream report;
    for (const std::string& note : o.notes) report << note << "\n";
    char line[300];
    std::snprintf(line, sizeof line,
                  "load: %.0f s, %.0f board reads and %.0f submissions a second asked, %zu front ends", o.load.seconds,
                  o.load.readsPerSecond, o.load.submissionsPerSecond, o.load.fronts.size());
    report << line << "\n";

    // Reads, overall and in the window after each fault.
    const std::vector<FaultMark> faults =
        o.faults.empty() ? std::vector<FaultMark>{} : ParseFaultLog(ReadFile(o.faults), r.startEpochMs);
    report << "board reads: " << r.reads.size() << " answered 200 ("
           << static_cast<int64_t>(static_cast<double>(r.reads.size()) / r.loadSeconds) << " a second); sent on to "
           << "the other front end after no answer: " << r.readFailovers << "; answers: " << Counts(r.readStatuses)
           << "\n";
    const LatencySummary overall = Summarise(r.reads, 0, r.loadSeconds + 1);
    report << LatencyLine("overall", overall) << "\n";
    std::vector<LatencySample> steady;
    for (const LatencySample& s : r.reads) {
        bool inFault = false;
        for (const FaultMark& f : faults)
            inFault |= s.atSeconds >= f.atSeconds && s.atSeconds < f.atSeconds + o.windowSeconds;
        if (!inFault) steady.push_back(s);
    }
    report << LatencyLine("outside the faults", Summarise(steady, 0, r.loadSeconds + 1)) << "\n";
    for (const FaultMark& f : faults) {
        std::snprintf(line, sizeof line, "%s at %.1f s, %.0f s after", f.name.c_str(), f.atSeconds, o.windowSeconds);
        report << LatencyLine(line, Summarise(r.reads, f.atSeconds, f.atSeconds + o.windowSeconds)) << "\n";
    }

    // Submissions.
    const int64_t asked = static_cast<int64_t>(r.seen.size());
    int64_t accepted = 0;
    for (const SubmissionSeen& s : r.seen) accepted += s.id.empty() ? 0 : 1;
    report << "submissions: " << accepted << " accepted of " << asked << " (" << r.sends
           << " sends); refused and sent again after their Retry-After: " << r.refused429 << " with 429, "
           << r.refused503 << " with 503; no answer, sent again: " << r.inDoubt
           << "; other answers: " << Counts(r.otherStatuses) << "\n";
    report << LatencyLine("accepted submissions", Summarise(r.submitted, 0, r.loadSeconds + 1)) << "\n";
    std::vector<LatencySample> lag;
    for (const double ms : r.lagMs) lag.push_back({0, ms});
    report << LatencyLine("the load's own lag behind its schedule", Summarise(lag, 0, 1)) << "\n";
    report << "runs' state read by their players: " << r.polls << " reads\n";

    // The checks.
    bool passed = false;
    try {
        const StoredFacts facts = ReadStoredFacts(o.database);
        const LedgerFindings f = CheckLedger(r.seen, facts.runs, r.inDoubt);
        std::string statuses;
        for (const auto& [status, n] : facts.byStatus) statuses += " " + status + " " + std::to_string(n) + ";";
        report << "the database: " << facts.runs.size() << " runs;" << statuses << " refused as copies " << facts.copies
               << "; claimed again after a worker's loss " << facts.claimedAgain << "\n";
        std::snprintf(line, sizeof line, "queue drained %.1f s after the load", r.drainSeconds);
        report << line << "\n";
        report << "unknown rows (sends whose answer was lost): " << f.unknownRows << " (" << f.unexplainedRows
               << " beyond the " << r.inDoubt << " sends in doubt)\n";
        // The workers' verdict lines, by public id (a line may name a run by its internal number).
        std::map<std::string, int64_t> logged;
        for (const std::string& path : o.verdictLogs) {
            for (const auto& [run, n] : CountVerdictLines(ReadFile(path))) {
                const auto id = facts.idOfSeq.find(run);
                logged[id == facts.idOfSeq.end() ? run : id->second] += n;
            }
        }
        std::vector<std::string> loggedTwice;
        int64_t lines = 0;
        for (const auto& [id, n] : logged) {
            lines += n;
            if (n > 1) loggedTwice.push_back(id);
        }
        report << "verdict lines in the workers' logs: " << lines << " for " << logged.size() << " runs"
               << (lines == 0 ? " (this board writes none)" : "") << "\n";
        const bool endedOnce = f.endedTwice.empty() && f.notEnded.empty() && f.disagree.empty() &&
                               facts.ridesListedTwice == 0 && facts.listedNotVerified == 0 && loggedTwice.empty();
        const bool nothingLost = f.lost.empty() && f.unanswered.empty() && f.neverAccepted == 0;
        report << "every accepted run ended once: " << (endedOnce ? "yes" : "NO");
        if (!f.endedTwice.empty()) report << "; ended again after it was read as ended:" << Some(f.endedTwice);
        if (!f.notEnded.empty()) report << "; still pending: " << f.notEnded.size() << Some(f.notEnded);
        if (!f.disagree.empty()) report << "; the API and the database disagree:" << Some(f.disagree);
        if (facts.ridesListedTwice > 0) report << "; rides listed twice: " << facts.ridesListedTwice;
        if (facts.listedNotVerified > 0) report << "; listed but not verified: " << facts.listedNotVerified;
        if (!loggedTwice.empty()) report << "; two verdict lines:" << Some(loggedTwice);
        report << "\nnothing lost: " << (nothingLost ? "yes" : "NO");
        if (!f.lost.empty()) report << "; accepted, then unknown: " << f.lost.size() << Some(f.lost);
        if (!f.unanswered.empty()) {
            report << "; accepted, and no front end answers for it at the end: " << f.unanswered.size()
                   << Some(f.unanswered);
        }
        if (f.neverAccepted > 0) report << "; never accepted: " << f.neverAccepted;
        report << "\n";
        passed = f.Passed() && endedOnce && nothingLost;
    } catch (const std::exception& e) {
        report << "the checks could not be made: " << e.what() << "\n";
    }
    std::snprintf(line, sizeof line, "goal, p99 of board reads at most %.0f ms: %s (%.2f ms)", readGoalMs,
                  overall.count > 0 && overall.p99 <= readGoalMs ? "met" : "missed", overall.p99);
    report << line << "\n" << (passed ? "PASSED" : "FAILED") << ": every accepted run ended once and none was lost\n";

    std::fputs(report.str().c_str(), stdout);
    if (!o.report.empty()) {
        std::ofstream out(o.report);
        out << report.str();
        if (!out) std::fprintf(stderr, "board_load: cannot write the report %s\n", o.report.c_str());
    }
    curl_global_cleanup();
    return passed ? 0 : 1;
}
