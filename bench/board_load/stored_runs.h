// What the board's PostgreSQL database holds at the load's end: every run's
// row, and the few facts about them that would show a run ended twice.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/board_load/ledger.h"

struct StoredFacts {
    std::vector<StoredRun> runs;
    std::map<std::string, std::string> idOfSeq; // the public id of each internal number
    std::map<std::string, int64_t> byStatus;
    int64_t copies = 0;            // refused as a copy of a ride listed before
    int64_t claimedAgain = 0;      // claimed by more than one worker (one died, or its lease ran out)
    int64_t ridesListedTwice = 0;  // rides on a board under two runs: a copy let through
    int64_t listedNotVerified = 0; // runs on a board that are not verified
};

// Throws std::runtime_error with the database's message when it cannot be read.
StoredFacts ReadStoredFacts(const std::string& address);
