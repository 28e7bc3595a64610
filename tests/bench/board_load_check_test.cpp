// The load test's own checks: a check that passes whatever happened would
// hide the very faults the load is there to find.
#include <gtest/gtest.h>

#include <cctype>

#include "bench/board_load/latency.h"
#include "bench/board_load/ledger.h"

namespace {

// Builds one submission as the load saw it: its id, the first ended status a poll read, and the
// status of the last read. An empty id stands for a submission never accepted, an empty lastRead
// for a run no front end answered for.
SubmissionSeen Seen(const std::string& id, std::optional<std::string> firstEnd, std::optional<std::string> lastRead) {
    return {id, std::move(firstEnd), std::move(lastRead)};
}

// What a check should find: only what is not zero is named.
struct Found {
    // These are compared with the length of the matching list of findings, the three below as
    // plain counts. All default to zero, so a case that names one fault also checks that no other
    // is reported.
    size_t lost = 0, unanswered = 0, endedTwice = 0, notEnded = 0, disagree = 0;
    int64_t neverAccepted = 0, unknownRows = 0, unexplainedRows = 0;
};

// One row of the table: what the load saw, what the database holds, and what CheckLedger must make
// of the two.
struct LedgerCase {
    // Also the source of the test's name, so two cases must still differ once blanks and
    // punctuation have become underscores.
    const char* what;
    std::vector<SubmissionSeen> seen;
    std::vector<StoredRun> rows;
    // Sends whose outcome the sender could not tell. Each explains one row of an unknown id: two
    // such rows with one send in doubt would leave one unexplained.
    int64_t inDoubt;
    bool passes;
    Found found;
};

class LoadLedger : public ::testing::TestWithParam<LedgerCase> {};

// Compares each finding and not the verdict alone, so a case cannot fail the ledger for the wrong
// reason and still go through.
TEST_P(LoadLedger, FindsEachFault) {
    const LedgerCase& c = GetParam();
    const LedgerFindings f = CheckLedger(c.seen, c.rows, c.inDoubt);
    EXPECT_EQ(f.Passed(), c.passes);
    EXPECT_EQ(f.lost.size(), c.found.lost);
    EXPECT_EQ(f.unanswered.size(), c.found.unanswered);
    EXPECT_EQ(f.endedTwice.size(), c.found.endedTwice);
    EXPECT_EQ(f.notEnded.size(), c.found.notEnded);
    EXPECT_EQ(f.disagree.size(), c.found.disagree);
    EXPECT_EQ(f.neverAccepted, c.found.neverAccepted);
    EXPECT_EQ(f.unknownRows, c.found.unknownRows);
    EXPECT_EQ(f.unexplainedRows, c.found.unexplainedRows);
}

const std::vector<SubmissionSeen> twoEnded = {Seen("a", "verified", "verified"), Seen("b", "refused", "refused")};
const std::vector<StoredRun> twoRows = {{"a", "verified"}, {"b", "refused"}};
// Row c belongs to no submission in twoEnded, so it is the unknown row of the cases on sends in
// doubt.
const std::vector<StoredRun> twoRowsAndC = {{"a", "verified"}, {"b", "refused"}, {"c", "verified"}};

// An unknown row does not fail the ledger, even when unexplained, but it must have ended like the
// others: the last case fails because c is still pending.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadLedger,
    ::testing::Values(
        LedgerCase{"all ended once", twoEnded, twoRows, 0, true, {}},
        LedgerCase{
            "ended before a poll saw it", {Seen("a", std::nullopt, "verified")}, {{"a", "verified"}}, 0, true, {}},
        LedgerCase{"no run accepted at all", {Seen("", {}, {})}, {}, 0, false, {.neverAccepted = 1}},
        LedgerCase{"an accepted run missing from the database", twoEnded, {{"a", "verified"}}, 0, false, {.lost = 1}},
        LedgerCase{"an accepted run the API no longer knows",
                   {Seen("a", "verified", "missing")},
                   {{"a", "verified"}},
                   0,
                   false,
                   {.lost = 1}},
        LedgerCase{"an accepted run no front end answers for",
                   {Seen("a", "verified", {})},
                   {{"a", "verified"}},
                   0,
                   false,
                   {.unanswered = 1}},
        LedgerCase{"read as verified, later refused",
                   {Seen("a", "verified", "refused")},
                   {{"a", "refused"}},
                   0,
                   false,
                   {.endedTwice = 1}},
        LedgerCase{"read as ended, then changed in the database after the last read",
                   {Seen("a", "refused", "refused")},
                   {{"a", "verified"}},
                   0,
                   false,
                   {.endedTwice = 1}},
        LedgerCase{"still pending", {Seen("a", {}, "pending")}, {{"a", "pending"}}, 0, false, {.notEnded = 1}},
        LedgerCase{"the API's status is not the database's",
                   {Seen("a", {}, "verified")},
                   {{"a", "refused"}},
                   0,
                   false,
                   {.disagree = 1}},
        LedgerCase{"a submission never accepted",
                   {Seen("a", "verified", "verified"), Seen("", {}, {})},
                   {{"a", "verified"}},
                   0,
                   false,
                   {.neverAccepted = 1}},
        LedgerCase{"a row of a send in doubt", twoEnded, twoRowsAndC, 1, true, {.unknownRows = 1}},
        LedgerCase{"more unknown rows than sends in doubt are counted, not failed",
                   twoEnded,
                   twoRowsAndC,
                   0,
                   true,
                   {.unknownRows = 1, .unexplainedRows = 1}},
        LedgerCase{"an unknown row still pending",
                   twoEnded,
                   {{"a", "verified"}, {"b", "refused"}, {"c", "pending"}},
                   1,
                   false,
                   {.notEnded = 1, .unknownRows = 1}}),
    [](const ::testing::TestParamInfo<LedgerCase>& param) {
        // GoogleTest takes only letters, digits and underscores in a parameter's name, so "still
        // pending" becomes still_pending.
        std::string name;
        for (const char* c = param.param.what; *c != '\0'; ++c) {
            // isalnum is undefined for a negative char, hence the cast.
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        }
        return name;
    });

// Run 7 has two verdict lines and run 8 one. The request and lease lines do not count, nor does
// the run=8 inside a quoted reason, which would otherwise make run 8's count 2.
TEST(LoadLedger, CountsEachRunsVerdictLines) {
    const std::map<std::string, int64_t> counts = CountVerdictLines(
        "at=verdict run=7 status=verified listed=open score=31 seconds=0.012 attempts=1\n"
        "at=request method=GET path=/api/runs/7 status=200 ms=1 client=10.0.0.1 bytes=300\n"
        "at=verdict run=8 status=refused reason=\"this ride was sent before: it is listed once\" attempts=2\n"
        "at=lease run=9 held=no attempts=1\n"
        "at=verdict run=7 status=refused reason=\"the run=8 is not\" attempts=2\n");
    EXPECT_EQ(counts, (std::map<std::string, int64_t>{{"7", 2}, {"8", 1}}));
}

TEST(LoadLatency, NearestRankPercentilesOfTheWindowOnly) {
    std::vector<LatencySample> samples;
    // Sample i is taken at 10 + i/100 seconds and lasted i ms, so all hundred lie between 10.01
    // and 11.00 and each rank equals its value.
    for (int i = 1; i <= 100; ++i) samples.push_back({10.0 + i * 0.01, static_cast<double>(i)});
    samples.push_back({30.0, 5000.0}); // after the window
    const LatencySummary s = Summarise(samples, 10.0, 20.0);
    EXPECT_EQ(s.count, 100);
    // The nearest rank of p50 among 100 samples is the 50th, whose value is 50, with no averaging
    // of neighbours. The sample of 5000 would show in max if the window let it in.
    EXPECT_EQ(s.p50, 50.0);
    EXPECT_EQ(s.p99, 99.0);
    EXPECT_EQ(s.max, 100.0);
    EXPECT_EQ(Summarise(samples, 40.0, 50.0).count, 0);
    // With one sample every percentile is that sample: 0.99 of 1 rounds up to rank 1.
    EXPECT_EQ(Summarise({{1.0, 7.0}}, 0, 2).p99, 7.0);
}

TEST(LoadLatency, FaultLogTimesFromTheLoadsStart) {
    // The second argument is the load's start in milliseconds: 1000500 - 1000000 is 500 ms, or 0.5
    // s. The line that does not parse is passed over and the one after it is still read.
    const std::vector<FaultMark> marks =
        ParseFaultLog("1000500 front-end-killed\nnot a line\n1002000 postgres-restarted\n", 1000000);
    ASSERT_EQ(marks.size(), 2U);
    EXPECT_EQ(marks[0].name, "front-end-killed");
    EXPECT_DOUBLE_EQ(marks[0].atSeconds, 0.5);
    EXPECT_DOUBLE_EQ(marks[1].atSeconds, 2.0);
}

} // namespace
