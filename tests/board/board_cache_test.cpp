// The board reads kept in memory: for their time, and never more of them
// than the cache holds, whatever is asked.
#include <gtest/gtest.h>

#include "board/board_cache.h"

namespace {

TEST(BoardCache, KeepsEachAnswerForItsTimeAndAtMostItsCapacity) {
    BoardCache cache(1000, 2);
    cache.Keep("a", "A", 0);
    cache.Keep("b", "B", 500);
    EXPECT_EQ(cache.Find("a", 999), "A");
    EXPECT_FALSE(cache.Find("a", 1000)) << "its time is over";
    // Full: an expired answer goes first, then the one that would go soonest.
    cache.Keep("c", "C", 1000);
    EXPECT_EQ(cache.size(), 2U);
    EXPECT_EQ(cache.Find("b", 1000), "B");
    cache.Keep("d", "D", 1100);
    EXPECT_EQ(cache.size(), 2U);
    EXPECT_FALSE(cache.Find("b", 1100));
    EXPECT_EQ(cache.Find("c", 1100), "C");
    EXPECT_EQ(cache.Find("d", 1100), "D");
    cache.Clear();
    EXPECT_FALSE(cache.Find("d", 1100));
    BoardCache none(0);
    none.Keep("a", "A", 0);
    EXPECT_FALSE(none.Find("a", 0)) << "a cache time of 0 keeps nothing";
}

TEST(BoardCache, ItsKeyIsTheBoardAsTheBoardReadsIt) {
    BoardQuery query;
    query.day = "2027-01-04";
    const std::string key = CacheKeyOf(query);
    for (const auto change : {+[](BoardQuery& q) { q.mode = "simulation"; }, +[](BoardQuery& q) { q.day = ""; },
                              +[](BoardQuery& q) { q.category = Category::open; },
                              +[](BoardQuery& q) { q.cleanOnly = false; }, +[](BoardQuery& q) { q.limit = 10; }}) {
        BoardQuery other = query;
        change(other);
        EXPECT_NE(CacheKeyOf(other), key);
    }
}

} // namespace
