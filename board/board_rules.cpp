#include "board/board_rules.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

std::string DayOf(int64_t unixMs) {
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
    return std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)}.ok();
}

int64_t ClockOfDay(std::string_view day) {
    // FNV-1a of the date, then a mixing step so that neighbouring days land
    // far apart; anyone can work it out again from the date alone.
    uint64_t hash = 14695981039346656037ULL;
    for (const char c : day) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return static_cast<int64_t>(hash % 86400);
}

Category CategoryOf(std::optional<int64_t> ticketIssuedMs, int64_t arrivedMs, int64_t endMs) {
    if (!ticketIssuedMs) return Category::open;
    const int64_t elapsed = arrivedMs - *ticketIssuedMs;
    const int64_t slack = std::max<int64_t>(2000, endMs / 20);
    return elapsed >= endMs && elapsed <= endMs + slack ? Category::live : Category::open;
}
