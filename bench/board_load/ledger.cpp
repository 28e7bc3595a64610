#include "bench/board_load/ledger.h"

#include <unordered_map>
#include <unordered_set>
#include <sstream>

LedgerFindings CheckLedger(const std::vector<SubmissionSeen>& seen, const std::vector<StoredRun>& rows,
                           int64_t inDoubt) {
    LedgerFindings f;
    std::unordered_map<std::string, const StoredRun*> byId;
    for (const StoredRun& row : rows) byId[row.id] = &row;
    std::unordered_set<std::string> acceptedIds;
    for (const SubmissionSeen& s : seen) {
        if (s.id.empty()) {
            ++f.neverAccepted;
            continue;
        }
        ++f.accepted;
        acceptedIds.insert(s.id);
        const auto row = byId.find(s.id);
        if (row == byId.end() || s.lastRead == "missing") {
            f.lost.push_back(s.id);
            continue;
        }
        if (!s.lastRead) {
            f.unanswered.push_back(s.id);
            continue;
        }
        const std::string& stored = row->second->status;
        if (stored == "pending" || *s.lastRead == "pending") {
            f.notEnded.push_back(s.id);
        } else if (s.firstEnd && (*s.firstEnd != *s.lastRead || *s.firstEnd != stored)) {
            // Read as ended once, and later otherwise: it ended again.
            f.endedTwice.push_back(s.id);
        } else if (*s.lastRead != stored) {
            f.disagree.push_back(s.id);
        }
    }
    for (const StoredRun& row : rows) {
        if (acceptedIds.count(row.id) != 0) continue;
        ++f.unknownRows;
        if (row.status == "pending") f.notEnded.push_back(row.id);
    }
    if (f.unknownRows > inDoubt) f.unexplainedRows = f.unknownRows - inDoubt;
    return f;
}

std::map<std::string, int64_t> CountVerdictLines(const std::string& log) {
    std::map<std::string, int64_t> counts;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        bool verdict = false;
        std::string run;
        // The line's kind comes first and its run before any quoted text.
        while (words >> word) {
            if (word == "at=verdict") verdict = true;
            if (word.starts_with("run=") && run.empty()) run = word.substr(4);
        }
        if (verdict && !run.empty()) ++counts[run];
    }
    return counts;
}
