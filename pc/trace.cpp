/*
 * Trace lines go to the observer while it traces; the counters live in the machine.
 */
#include "pc/trace.h"

#include "pc/machine.h"

TraceCounters& RunTraceCounters() { return pc().traceCounters; }

bool TraceEnabled() { return running.observer->Tracing(); }

void TraceLine(std::string_view line) {
    if (running.observer->Tracing()) running.observer->TraceLine(line);
}
