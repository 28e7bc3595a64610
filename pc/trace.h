// The ride's per-frame trace: lines the game writes for whoever watches the
// machine (--trace FILE). The game writes its header first.
#pragma once

#include <string_view>

bool TraceEnabled();
void TraceLine(std::string_view line);

// What the trace counts over the whole run, across the game's restarts: its
// header once, the rides and their frames. The machine's own, so started at
// 0 with it.
struct TraceCounters {
    bool headerWritten = false;
    int runNumber = 0;
    int frameNumber = 0;
};
TraceCounters& RunTraceCounters();
