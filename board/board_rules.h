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
// The first day a board of the day was kept: no day before it has one.
inline constexpr std::string_view firstBoardDay = "2026-12-21";
// Why the board of day cannot be asked for at nowMs, in a reader's words, or
// "" when it can: a real date, YYYY-MM-DD, from firstBoardDay to today (UTC).
std::string DayProblem(std::string_view day, int64_t nowMs);
// The ride of the day: the clock (seconds since midnight, a whole number
// from 0 to 86399) that seeds everyone's ramps on that UTC date. An HMAC of
// the date under the store's secret: nobody can work it out before its day.
int64_t ClockOfDay(std::string_view day, std::string_view secret);

// How far a round's emulated length and its round ticket's age may differ
// either way: max(2 s, 5 %).
int64_t TimingSlackMs(int64_t lengthMs);
// How long a ticket lasts: the longest run the board takes, and its slack.
inline constexpr int64_t ticketLifetimeMs = longestRunMs + longestRunMs / 20;
// Why a round is not live by its timing, in a player's words ("the ride was
// paused for 12 s"), or "" when its round ticket's age fits its length.
std::string TimingProblem(int64_t ticketAgeMs, int64_t lengthMs);
