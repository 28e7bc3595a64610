/*
 * Passes trace lines to the observer while it is tracing and drops them otherwise.
 */
#include "pc/trace.h"

#include "pc/pc_state.h"

TraceCounters& RunTraceCounters() { return pc.traceCounters; }

bool TraceEnabled() { return pc.observer->Tracing(); }

void TraceLine(std::string_view line) {
    if (pc.observer->Tracing()) pc.observer->TraceLine(line);
}
