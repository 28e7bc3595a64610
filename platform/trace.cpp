// The ride's per-frame trace (--trace). Every round starts afresh and writes
// its CSV header again; the file keeps only the first.
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/machine_state.h"

bool TraceEnabled() { return machine.traceFile != nullptr; }

void TraceLine(std::string_view line) {
    if (!machine.traceFile) return;
    if (!machine.traceWritten) {
        machine.traceHeader = std::string(line);
        machine.traceWritten = true;
    } else if (line == machine.traceHeader) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), machine.traceFile);
    std::fputc('\n', machine.traceFile);
}
