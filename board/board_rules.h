// The board's rules that need no store: the day and its ride, live or open,
// and (in name_rules.h) what a name may be.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "board/name_rules.h"
#include "board/store.h"

// The longest run the board replays, in emulated milliseconds.
inline constexpr int64_t longestRunMs = 2 * 60 * 60 * 1000;

// The UTC date of a time in milliseconds since 1970, as YYYY-MM-DD.
std::string DayOf(int64_t unixMs);
// Whether text is a real date written as YYYY-MM-DD.
bool IsDay(std::string_view text);
// The ride of the day: the clock (seconds since midnight, a whole number
// from 0 to 86399) that seeds everyone's ramps on that UTC date.
int64_t ClockOfDay(std::string_view day);

// A run is live when its ticket was issued no sooner before its arrival than
// its emulated length, and no later than that length plus max(2 s, 5 %).
Category CategoryOf(std::optional<int64_t> ticketIssuedMs, int64_t arrivedMs, int64_t endMs);
