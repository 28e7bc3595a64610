// The machine's event log: kept in memory for the tests, written to --log.
#include "platform/event_log.h"

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/machine_state.h"

std::string FormatMs3(int64_t ns) {
    const int64_t us = ns / 1000;
    const std::string fraction = std::to_string(us % 1000);
    return std::to_string(us / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
}

std::string FormatMs6(int64_t ns) {
    const std::string fraction = std::to_string(ns % 1'000'000);
    return std::to_string(ns / 1'000'000) + "." + std::string(6 - fraction.size(), '0') + fraction;
}

void LogEventAt(int64_t ns, std::string_view what) {
    std::string line = FormatMs3(ns) + " " + std::string(what);
    if (machine.logFile) {
        std::fputs(line.c_str(), machine.logFile);
        std::fputc('\n', machine.logFile);
    }
    // The tests read the latest events; a long session keeps only those, so
    // that the log in memory does not grow from round to round.
    constexpr size_t kept = 8192;
    if (machine.logLines.size() >= 2 * kept) {
        machine.logLines.erase(machine.logLines.begin(),
                               machine.logLines.begin() + static_cast<std::ptrdiff_t>(kept));
    }
    machine.logLines.push_back(std::move(line));
}

void LogEvent(std::string_view what) { LogEventAt(machine.nowNs, what); }
