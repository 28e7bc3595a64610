// The ride's per-frame trace (--trace): the game writes its lines, header
// first, and the machine puts them in the file.
#include <cstdio>

#include "platform/machine.h"
#include "platform/machine_state.h"

bool TraceEnabled() { return machine.traceFile != nullptr; }

void TraceLine(std::string_view line) {
    if (!machine.traceFile) return;
    std::fwrite(line.data(), 1, line.size(), machine.traceFile);
    std::fputc('\n', machine.traceFile);
}
