// What the load test checks at its end: every accepted run ended exactly
// once and none was lost. It compares what the load saw (each submission's
// id, the first ended status a read of the run gave, the status of the last
// read) with the rows the database holds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One submission of the load, as its client saw it.
struct SubmissionSeen {
    std::string id;                      // "" when no front end ever accepted it
    std::optional<std::string> firstEnd; // the first "verified" or "refused" a read of the run gave
    std::optional<std::string> lastRead; // the status of the last read, "missing" for a 404
};

// One row of the runs table.
struct StoredRun {
    std::string id;
    std::string status;
};

struct LedgerFindings {
    int64_t accepted = 0;
    int64_t neverAccepted = 0;           // submissions no front end took before the end
    std::vector<std::string> lost;       // accepted, but unknown to the database or to the API
    std::vector<std::string> unanswered; // accepted, but no front end answers for it at the end
    std::vector<std::string> endedTwice; // read as ended, then read otherwise
    std::vector<std::string> notEnded;   // still pending at the end
    std::vector<std::string> disagree;   // the API's last status is not the database's
    int64_t unknownRows = 0;             // rows of no accepted submission: sends whose answer was lost
    int64_t unexplainedRows = 0;         // more such rows than sends in doubt: counted, not failed, as a
                                         // connection may die with a send in it unseen
    bool Passed() const {
        return accepted > 0 && neverAccepted == 0 && lost.empty() && unanswered.empty() && endedTwice.empty() &&
               notEnded.empty() && disagree.empty();
    }
};

// inDoubt: sends that may have reached the store though no answer came back
// (a front end killed with the request in it).
LedgerFindings CheckLedger(const std::vector<SubmissionSeen>& seen, const std::vector<StoredRun>& rows,
                           int64_t inDoubt);

// The verdict lines of the workers' logs (logfmt, "at=verdict run=RUN ..."),
// counted by their run: a worker writes one only when its verdict was kept,
// so a run counted twice ended twice.
std::map<std::string, int64_t> CountVerdictLines(const std::string& log);
