/*
 * Decides which UTC date a time falls on, whether a day's board may be asked for, which clock
 * seeds that day, and whether a round's timing fits its ticket. The functions keep no state: the
 * present time and the secret are passed in. Refusals come back as text for the reader, with ""
 * for none.
 */
#include "board/board_rules.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

std::string DayOf(int64_t unixMs) {
    // Rounds down, not toward zero, so that a time before 1970 falls on the right day: -1 ms is
    // 1969-12-31.
    const std::chrono::sys_days days{std::chrono::floor<std::chrono::days>(std::chrono::milliseconds(unixMs))};
    const std::chrono::year_month_day date{days};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

bool IsDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7) continue;
        if (text[i] < '0' || text[i] > '9') return false;
        const int digit = text[i] - '0';
        if (i < 4) {
            y = y * 10 + digit;
        } else if (i < 7) {
            m = m * 10 + digit;
        } else {
            d = d * 10 + digit;
        }
    }
    // The calendar check knows month lengths and leap years: 2027-02-29 has the right form but is
    // refused.
    return std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)}.ok();
}

std::string DayProblem(std::string_view day, int64_t nowMs) {
    // Only a day of the right form is named back: its text is then digits and dashes.
    bool formed = day.size() == 10;
    for (size_t i = 0; formed && i < day.size(); ++i) {
        formed = i == 4 || i == 7 ? day[i] == '-' : day[i] >= '0' && day[i] <= '9';
    }
    if (!formed) return "day is all or a date, YYYY-MM-DD";
    const std::string named(day);
    if (!IsDay(day)) return "day " + named + " is not a date of the calendar";
    // Dates of this form compare as text.
    if (day < firstBoardDay) return "day " + named + " is before the board's first day, " + std::string(firstBoardDay);
    const std::string today = DayOf(nowMs);
    if (day > today) return "day " + named + " has not begun: today is " + today + " (UTC)";
    return "";
}

int64_t ClockOfDay(std::string_view day, std::string_view secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(day.data()), day.size(), digest, &size);
    uint64_t number = 0;
    // Takes the first eight bytes, highest first, so the number does not depend on the machine's
    // byte order.
    for (int i = 0; i < 8; ++i) number = number << 8 | digest[i];
    return static_cast<int64_t>(number % 86400);
}

// A 30 s round gets 2 s, since 5 % would be 1.5 s; from 40 s on the share is the larger, so ten
// minutes get 30 s.
int64_t TimingSlackMs(int64_t lengthMs) { return std::max<int64_t>(2000, lengthMs / 20); }

std::string TimingProblem(int64_t ticketAgeMs, int64_t lengthMs) {
    const int64_t slack = TimingSlackMs(lengthMs);
    const auto seconds = [](int64_t ms) { return std::to_string((ms + 500) / 1000) + " s"; };
    // A difference equal to the slack passes. At a length of 60000 the slack is 3000: an age of
    // 63000 is accepted, 63001 is not, and the message gives the whole difference, 3 s.
    if (ticketAgeMs > lengthMs + slack) return "the ride was paused for " + seconds(ticketAgeMs - lengthMs);
    if (ticketAgeMs < lengthMs - slack) {
        return "the round reached the board " + seconds(lengthMs - ticketAgeMs) + " sooner than it could be ridden";
    }
    return "";
}
