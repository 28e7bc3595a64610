// The machine's event log (--log FILE): one event a line, "MS what", MS the
// emulated time in milliseconds with three decimals. Events: start, mode,
// key NAME, tone HZ TICKS, error MESSAGE, end STATUS.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host_interface/host.h"

// Emulated time as the log writes it: "1234.567".
std::string FormatMs3(int64_t ns);

// What a line of the log says of an event of the machine.
std::string EventText(const MachineEvent& event);
// Whether the event log shows the event: a round's start and end are for verifiers only.
bool IsLogged(const MachineEvent& event);

// One line of the log, without its line end.
std::string EventLogLine(int64_t ns, std::string_view what);
