// The load itself: board reads and submissions at set rates over libcurl's
// multi interface, spread over the front ends, open-loop (each request goes
// out when it is due, whatever the answers before it), then the drain: runs
// refused with 429 or 503 sent again after their Retry-After, every accepted
// run read until it has ended, and once more at the end.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/board_load/latency.h"
#include "bench/board_load/ledger.h"
#include "bench/board_load/run_variants.h"

struct LoadSettings {
    std::vector<std::string> fronts; // http://HOST:PORT of each front end
    double readsPerSecond = 1000;
    double submissionsPerSecond = 100;
    double seconds = 600;
    double drainSeconds = 300; // the most the queue is waited for after the load
    int players = 2000;        // each with its own key, name and address
    int64_t firstDayMs = 0;    // today's start (UTC), for the days a read asks for
};

struct LoadResults {
    int64_t startEpochMs = 0;
    double loadSeconds = 0;  // how long the load ran
    double drainSeconds = 0; // from the load's end until every run had ended (or the drain gave up)
    // Times from a request's hand-off to curl (which queues it while its
    // front end's connections are busy) to its whole answer.
    std::vector<LatencySample> reads;     // board reads answered 200
    std::vector<LatencySample> submitted; // submissions answered 202
    std::vector<double> lagMs;            // how late the load itself handed each request over
    std::map<long, int64_t> readStatuses; // answers to board reads by status, 0 for no answer
    int64_t readFailovers = 0;            // reads sent again to the other front end after no answer
    int64_t sends = 0;                    // submissions sent, again ones included
    int64_t refused429 = 0, refused503 = 0;
    int64_t inDoubt = 0;                   // sends with no answer: the store may hold them
    std::map<long, int64_t> otherStatuses; // any other answer to a submission
    int64_t polls = 0;                     // reads of an accepted run's state
    std::vector<SubmissionSeen> seen;
};

LoadResults RunLoad(const LoadSettings& settings, const RunVariants& runs);
