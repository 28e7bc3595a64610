#include "board/board_rules.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(BoardName, IsNfcLettersDigitsSpacesDashesAndUnderscores) {
    struct Case {
        std::string given;
        std::string kept; // "" when refused
    };
    // The two alphabet rows sit on either side of the length limit: 24 letters are kept, 25 are
    // refused.
    const Case cases[] = {
        {"Ann", "Ann"},
        {"x_1-2 y", "x_1-2 y"},
        {"Zoë", "Zoë"},
        {"Zoe\xcc\x88", "Zoë"}, // e and a combining diaeresis become one letter
        {"Ђорђе", "Ђорђе"},
        {"abcdefghijklmnopqrstuvwx", "abcdefghijklmnopqrstuvwx"},
        {"abcdefghijklmnopqrstuvwxy", ""},
        {"", ""},
        {" Ann", ""},
        {"Ann ", ""},
        {"<script>", ""},
        {"a&amp;", ""},
        {"tab\there", ""},
        {"\xff\xfe", ""},
        {"a\xcc", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        std::string error;
        const std::optional<std::string> kept = BoardName(c.given, error);
        EXPECT_EQ(kept.value_or(""), c.kept);
        // A refusal has to come with a reason, and a kept name has to leave error empty.
        EXPECT_EQ(error.empty(), kept.has_value());
    }
}

// The day's clock is fixed by the date and the store's secret: another
// secret gives other clocks, so the date alone tells nothing.
TEST(RideOfTheDay, IsFixedByTheDateAndTheSecretAndDiffersFromDayToDay) {
    const std::string secret(64, '7');
    EXPECT_EQ(ClockOfDay("2026-12-21", secret), ClockOfDay(std::string("2026-12-") + "21", secret));
    std::set<int64_t> clocks;
    int sameUnderAnother = 0;
    for (int day = 1; day <= 28; ++day) {
        const std::string date = "2027-02-" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        const int64_t clock = ClockOfDay(date, secret);
        EXPECT_GE(clock, 0);
        EXPECT_LT(clock, 86400);
        clocks.insert(clock);
        sameUnderAnother += clock == ClockOfDay(date, std::string(64, '8'));
    }
    EXPECT_EQ(clocks.size(), 28U);
    EXPECT_EQ(sameUnderAnother, 0);
}

TEST(BoardDay, IsTheUtcDateOfTheTime) {
    EXPECT_EQ(DayOf(0), "1970-01-01");
    // Times are in milliseconds: 1797811200000 is exactly 20808 days of 86400000, so one
    // millisecond less still belongs to the day before.
    EXPECT_EQ(DayOf(1797811199999), "2026-12-20");
    EXPECT_EQ(DayOf(1797811200000), "2026-12-21");
    EXPECT_TRUE(IsDay("2024-02-29"));
    EXPECT_FALSE(IsDay("2026-02-29"));
    EXPECT_FALSE(IsDay("2026-1-01"));
    EXPECT_FALSE(IsDay("2026-01-01x"));
}

} // namespace
