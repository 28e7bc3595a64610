// /healthz and /metrics on the board's own clock: the queue's counts are
// asked of the store at most once a second, however often /metrics is read.
#include <gtest/gtest.h>

#include <atomic>

#include "board/operations_pages.h"
#include "board/store_pool.h"

namespace {

std::unique_ptr<Store> NoConnection() { throw StoreError("no connection"); }

// Counts the store's queue counts; fails them while down.
class CountingStore : public StorePool {
public:
    CountingStore() : StorePool(NoConnection) {}
    std::map<std::string, int64_t> QueueCounts() override {
        ++asked;
        if (down) throw StoreError("the database is down");
        return {{"pending", pending}, {"refused", 0}, {"verified", 2}};
    }
    bool Healthy() override { return !down; }
    int asked = 0;
    int64_t pending = 0;
    bool down = false;
};

TEST(OperationsPages, TheQueueIsAskedAtMostOnceASecond) {
    CountingStore store;
    int64_t now = 5000000;
    OperationsPages pages(store, [&] { return now; });
    const auto pending = [&] {
        const std::optional<ApiResponse> answer = pages.Answer("GET", "/metrics");
        EXPECT_TRUE(answer && answer->status == 200 && answer->contentType.starts_with("text/plain; version=0.0.4"));
        const std::string series = "farrowick_board_queue_runs{status=\"pending\"} ";
        const size_t at = answer->body.find(series);
        return at == std::string::npos ? std::string("none") : answer->body.substr(at + series.size(), 1);
    };
    store.pending = 3;
    EXPECT_EQ(pending(), "3");
    store.pending = 4;
    now += 999;
    EXPECT_EQ(pending(), "3");
    EXPECT_EQ(store.asked, 1);
    now += 1;
    EXPECT_EQ(pending(), "4");
    EXPECT_EQ(store.asked, 2);
    // A store that fails: the counters still go out, without the queue, and
    // it is asked again a second later.
    store.down = true;
    now += 1000;
    EXPECT_EQ(pending(), "none");
    EXPECT_EQ(pages.Answer("GET", "/healthz")->status, 503);
    store.down = false;
    EXPECT_EQ(pending(), "none");
    now += 1000;
    EXPECT_EQ(pending(), "4");
    EXPECT_EQ(pages.Answer("GET", "/healthz")->status, 200);
    now -= 60000; // the clock set back: asked again, not held for a minute
    EXPECT_EQ(pending(), "4");
    EXPECT_EQ(store.asked, 5);

    EXPECT_EQ(pages.Answer("POST", "/metrics")->status, 405);
    EXPECT_FALSE(pages.Answer("GET", "/metrics/x"));
    EXPECT_FALSE(pages.Answer("GET", "/api/board"));
}

TEST(OperationsPages, APoolThatCannotConnectIsUnhealthy) {
    StorePool pool(NoConnection);
    OperationsPages pages(pool, [] { return int64_t{0}; });
    EXPECT_EQ(pages.Answer("GET", "/healthz")->status, 503);
    EXPECT_EQ(pages.Answer("HEAD", "/metrics")->status, 200);
}

} // namespace
