// What the queue's bounds make of a pending load, how fast the queue is seen
// to drain, and whose address a request counts against.
#include <gtest/gtest.h>

#include "board/address_key.h"
#include "board/board_options.h"
#include "board/work_bounds.h"

namespace {

constexpr int64_t minute = 60000;

TEST(WorkBounds, ALoadOverTheAddresssBoundIs429AndOverTheTotal503WithTheSecondsToDrainIt) {
    const WorkBounds bounds{240 * minute, 2400 * minute};
    struct Case {
        const char* what;
        Store::PendingLoad load; // addressMs, addressRuns, totalMs, totalRuns
        int64_t runMs;
        double drainMsPerSecond;
        int status; // 0 when taken
        int64_t retryAfter;
    };
    const Case cases[] = {
        {"an empty queue", {0, 0, 0, 0}, 120 * minute, 0, 0, 0},
        {"exactly the address's bound", {120 * minute, 1, 120 * minute, 1}, 120 * minute, 0, 0, 0},
        {"a minute over it", {240 * minute, 2, 240 * minute, 2}, minute, 60000, 429, 1},
        // Runs of a second count a minute each: 240 of them fill the bound.
        {"many short runs", {240 * 1000, 240, 240 * 1000, 240}, 1000, 60000, 429, 1},
        {"a short run beside them", {239 * 1000, 239, 239 * 1000, 239}, 1000, 60000, 0, 0},
        {"the total's bound", {0, 0, 2300 * minute, 30}, 101 * minute, 1000, 503, 60},
        {"both: the address's is said", {240 * minute, 2, 2400 * minute, 40}, minute, 60000, 429, 1},
        // The wait is the work over the bound at the rate the queue drains.
        {"a slow queue", {0, 0, 2400 * minute, 40}, 120 * minute, 1000, 503, 3600},
        {"a quick one", {0, 0, 2400 * minute, 40}, 120 * minute, 1e9, 503, 1},
        {"no measure yet", {0, 0, 2400 * minute, 40}, 120 * minute, 0, 503, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<WorkRefusal> refusal = CheckWork(c.load, c.runMs, bounds, c.drainMsPerSecond);
        ASSERT_EQ(refusal.has_value(), c.status != 0);
        if (!refusal) continue;
        EXPECT_EQ(refusal->status, c.status);
        EXPECT_EQ(refusal->retryAfterSeconds, c.retryAfter);
        EXPECT_NE(refusal->message.find(c.status == 429 ? "240 emulated minutes" : "2400 emulated minutes"),
                  std::string::npos)
            << refusal->message;
    }
}

TEST(QueueDrain, IsThePendingWorkThatWentOverTheTimeItTook) {
    QueueDrain drain;
    EXPECT_EQ(drain.MsPerSecond(), QueueDrain::guessMsPerSecond) << "nothing seen yet";
    drain.Look(0, 600 * minute);
    drain.Look(500, 590 * minute);
    EXPECT_EQ(drain.MsPerSecond(), QueueDrain::guessMsPerSecond) << "under a second is no measure";
    // 60 minutes added here, and 90 fewer pending after 10 s: 150 verified.
    drain.Added(60 * minute);
    drain.Look(10000, 510 * minute);
    EXPECT_DOUBLE_EQ(drain.MsPerSecond(), 15.0 * minute);
    // A queue that does not drain (no worker, or runs added elsewhere) gives the guess, not zero.
    QueueDrain stuck;
    stuck.Look(0, 100 * minute);
    stuck.Look(30000, 160 * minute);
    EXPECT_EQ(stuck.MsPerSecond(), QueueDrain::guessMsPerSecond);
    // Only the last minute counts.
    drain.Look(100000, 500 * minute);
    drain.Look(110000, 450 * minute);
    EXPECT_DOUBLE_EQ(drain.MsPerSecond(), 5.0 * minute);
}

TEST(AddressKeys, AnIPv6ClientIsItsSlash64AndAnIPv4OneItsAddress) {
    const struct {
        const char* address;
        const char* group;
    } cases[] = {
        {"192.0.2.1", "192.0.2.1"},
        {"::ffff:192.0.2.1", "192.0.2.1"},
        {"2001:db8::1", "2001:db8::/64"},
        {"2001:db8:0:0:ffff:ffff:ffff:ffff", "2001:db8::/64"},
        {"2001:DB8:0:1::1", "2001:db8:0:1::/64"},
        {"::1", "::/64"},
        {"unix", "unix"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(AddressGroupOf(c.address), c.group);
    }
    const std::string key = AddressKeyOf("192.0.2.1", "secret");
    EXPECT_EQ(key.size(), 32U);
    EXPECT_EQ(key.find("192"), std::string::npos);
    EXPECT_EQ(AddressKeyOf("::ffff:192.0.2.1", "secret"), key);
    EXPECT_NE(AddressKeyOf("192.0.2.2", "secret"), key);
    EXPECT_NE(AddressKeyOf("192.0.2.1", "another board's secret"), key);
}

// The bounds' options take at least the longest run, which could otherwise
// never be taken; the lease is 15 s unless said.
TEST(WorkBounds, TheirOptionsTakeAtLeastTheLongestRun) {
    std::string error;
    const std::optional<BoardOptions> defaults = ParseBoardOptions({}, error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->addressMinutes, 240);
    EXPECT_EQ(defaults->pendingMinutes, 2400);
    EXPECT_EQ(defaults->leaseSeconds, 15);
    const struct {
        std::vector<std::string> words;
        const char* error; // nullptr when taken
    } cases[] = {
        {{"--address-minutes", "120"}, nullptr},
        {{"--pending-minutes", "1000000"}, nullptr},
        {{"--address-minutes", "119"}, "--address-minutes takes a number from 120 (the longest run, 2 hours) to 1000000"},
        {{"--pending-minutes", "1000001"}, "--pending-minutes takes a number from 120 (the longest run, 2 hours) to 1000000"},
        {{"--pending-minutes", "2400m"}, "--pending-minutes takes a number from 120 (the longest run, 2 hours) to 1000000"},
        {{"--address-minutes"}, "--address-minutes needs a value"},
        {{"--lease-seconds", "0"}, "--lease-seconds takes a number from 1 to 86400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + (c.words.size() > 1 ? " " + c.words[1] : ""));
        error.clear();
        const std::optional<BoardOptions> options = ParseBoardOptions(c.words, error);
        EXPECT_EQ(options.has_value(), c.error == nullptr);
        EXPECT_EQ(error, c.error ? c.error : "");
    }
}

} // namespace
