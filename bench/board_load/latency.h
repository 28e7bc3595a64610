// The latencies of the load's reads, and their percentiles over the whole
// run or a window of it (the seconds after a fault).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct LatencySample {
    double atSeconds = 0; // when the read was due, from the load's start
    double ms = 0;        // from then to its whole answer
};

struct LatencySummary {
    int64_t count = 0;
    double p50 = 0, p99 = 0, max = 0; // milliseconds; 0 when count is 0
};

// The nearest-rank percentiles of the samples due in [fromSeconds, toSeconds).
LatencySummary Summarise(const std::vector<LatencySample>& samples, double fromSeconds, double toSeconds);

// A fault of the run, read from the fault log the load script writes: one
// line "EPOCH_MS NAME" each, as the fault began.
struct FaultMark {
    std::string name;
    double atSeconds = 0; // from the load's start
};
// The lines of text; startEpochMs is the load's start. Lines that are not
// "NUMBER NAME" are skipped.
std::vector<FaultMark> ParseFaultLog(const std::string& text, int64_t startEpochMs);
