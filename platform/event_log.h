// The machine's event log (--log FILE): one event a line, "MS what", MS the
// emulated time in milliseconds. Events: start, mode, key NAME, tone HZ TICKS,
// error MESSAGE, end STATUS.
#pragma once

#include <string_view>

void LogEvent(std::string_view what);
