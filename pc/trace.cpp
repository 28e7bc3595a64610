#include "pc/trace.h"

#include "pc/pc_state.h"

bool TraceEnabled() { return pc.host->Tracing(); }

void TraceLine(std::string_view line) {
    if (pc.host->Tracing()) pc.host->TraceLine(line);
}
