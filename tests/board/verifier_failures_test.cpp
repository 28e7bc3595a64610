// What the workers make of each way a verification ends: a run the game
// refuses is refused at once; a verifier that fails is tried again after
// growing waits, then the run is refused. The board's clock is stepped by
// the tests; only the stand-in verifier's own limits take real time. The
// worker verifies through its fork server; the answer's limit and the
// deadline hold for a verifier started for its run alone too.
#include <gtest/gtest.h>

#include <memory>

#include "board/random_text.h"
#include "board/worker.h"
#include "board_runs.h"
#include "board_stores.h"

namespace {

class VerifierFailures : public BoardStoreTest {
protected:
    void SetUp() override {
        BoardStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = OpenStore(location);
        settings.verifier.program = FARROWICK_FAKE_VERIFIER;
        // A hanging or spinning stand-in is stopped after half a second.
        settings.verifier.cpuSecondsBase = 0.2;
        settings.verifier.cpuSecondsPerEmulatedHour = 0;
        settings.verifier.wallSecondsPerCpuSecond = 1;
        settings.verifier.wallSecondsSlack = 0.3;
        if (sanitized) settings.verifier.memoryBytes = 0;
        settings.leaseMs = 60000;
    }

    // A run of the stand-in's words.
    std::string submit(const std::string& words) {
        Submission s;
        s.id = RandomHex(12);
        s.run = RunOf(words);
        s.runEndMs = 60000;
        s.arrivedMs = now;
        s.playerHash = Sha256Hex("ann");
        EXPECT_EQ(store->Submit(s), SubmitResult::accepted);
        return s.id;
    }
    // One worker's step with the board's clock at atMs: whether it took a run.
    bool verifyAt(int64_t atMs) {
        now = atMs;
        return VerifyOnePending(*store, settings, [this] { return now; }, &server);
    }
    RunView view(const std::string& id) {
        std::optional<RunView> v = store->Run(id);
        EXPECT_TRUE(v);
        return v.value_or(RunView{});
    }

    int64_t now = 1797854400000; // 2026-12-21 12:00:00 UTC
    std::unique_ptr<Store> store;
    WorkerSettings settings;
    ForkServer server; // the worker's own, as in the board
};

TEST_P(VerifierFailures, ARunTheGameRefusesIsRefusedAtOnceAndNeverTriedAgain) {
    struct Case {
        std::string run;
        std::string reason;
    };
    const Case cases[] = {
        {"version", "the run is of behaviour version 1; this game plays version 2"},
        {"stopped", "the game stopped with an error: Record file damaged"},
        // Kept as UTF-8 text, whatever bytes the verifier wrote.
        {"latin1", "the run is damaged: line 2, \"\xef\xbf\xbdt\xef\xbf\xbd\xef\xbf\xbd\", is no key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        const std::string id = submit(c.run);
        ASSERT_TRUE(verifyAt(now));
        const RunView refused = view(id);
        EXPECT_EQ(refused.status, RunStatus::refused);
        EXPECT_EQ(refused.reason, c.reason);
        EXPECT_FALSE(verifyAt(now + 24 * 3600 * 1000)) << "nothing is left to try again";
    }
}

TEST_P(VerifierFailures, AFailingVerifierIsTriedAgainAfterGrowingWaitsThenTheRunIsRefused) {
    struct Case {
        std::string run;
        std::string reason;
    };
    const Case cases[] = {
        {"crash", "the run could not be verified"},
        {"exit1", "the run could not be verified"},
        {"garbage", "the run could not be verified"},
        {"huge", "the run could not be verified"},
        {"exec", "the run could not be verified"}, // stopped by the sandbox: a failure, never a verdict
        {"sleep", "the run takes longer to replay than a run of its length"},
        {"quiet", "the run takes longer to replay than a run of its length"},
        {"spin", "the run takes longer to replay than a run of its length"},
    };
    ASSERT_EQ(settings.maxAttempts, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        const std::string id = submit(c.run);
        int64_t tried = now;
        ASSERT_TRUE(verifyAt(tried));
        for (const int64_t wait : {10000, 40000, 160000}) {
            SCOPED_TRACE(wait);
            EXPECT_FALSE(verifyAt(tried + wait - 1));
            EXPECT_EQ(view(id).status, RunStatus::pending);
            ASSERT_TRUE(verifyAt(tried + wait));
            tried += wait;
        }
        const RunView refused = view(id);
        EXPECT_EQ(refused.status, RunStatus::refused);
        EXPECT_EQ(refused.reason, c.reason);
        EXPECT_FALSE(verifyAt(tried + 24 * 3600 * 1000));
    }
}

TEST_P(VerifierFailures, ARunWhoseVerifierFailedOnceIsListedOnItsNextTry) {
    const std::string verifier = settings.verifier.program;
    settings.verifier.program = folder + "/no-such-verifier";
    const std::string id = submit("arcade:100");
    ASSERT_TRUE(verifyAt(now));
    EXPECT_EQ(view(id).status, RunStatus::pending);
    settings.verifier.program = verifier;
    ASSERT_TRUE(verifyAt(now + settings.retryFirstMs));
    const RunView verified = view(id);
    EXPECT_EQ(verified.status, RunStatus::verified);
    ASSERT_EQ(verified.rounds.size(), 1U);
    EXPECT_EQ(verified.rounds[0].score, 100);
}

TEST_P(VerifierFailures, APostponedRunWaitsAndOnlyItsLeaseHolderCanPostponeIt) {
    submit("arcade:100");
    const std::optional<Job> first = store->Claim(now, 5000, "first");
    ASSERT_TRUE(first);
    EXPECT_TRUE(store->Postpone(*first, now + 100));
    EXPECT_FALSE(store->Finish(*first, Verdict{})) << "a postponed try no longer holds its lease";
    EXPECT_FALSE(store->Claim(now + 99, 5000, "early"));
    const std::optional<Job> second = store->Claim(now + 100, 5000, "second");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, first->id);
    EXPECT_EQ(second->attempts, 2);
    EXPECT_FALSE(store->Postpone(*first, now + 100000)) << "a stale lease changes nothing";
    EXPECT_FALSE(store->Claim(now + 101, 5000, "third"));
    Verdict v;
    v.status = RunStatus::verified;
    EXPECT_TRUE(store->Finish(*second, v));
    EXPECT_FALSE(store->Postpone(*second, now)) << "a finished run stays finished";
    EXPECT_FALSE(store->Claim(now + 1000000, 5000, "fourth"));
}

INSTANTIATE_TEST_SUITE_P(Stores, VerifierFailures, ::testing::Values(StoreKind::sqlite, StoreKind::postgres),
                         StoreKindName);

// A verifier started for its run alone, or a run of the worker's fork server.
class VerifierPath : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        settings.program = FARROWICK_FAKE_VERIFIER;
        if (sanitized) settings.memoryBytes = 0;
    }
    ChildResult verify(const std::string& run) {
        return GetParam() ? server.Verify(settings, run, 60000) : VerifyInSandbox(settings, run, 60000);
    }
    VerifierSettings settings;
    ForkServer server;
};

TEST_P(VerifierPath, AnAnswerOneByteOverItsLimitIsAFailureNotAnAnswer) {
    const std::string run = RunOf("arcade:100");
    const ChildResult whole = verify(run);
    ASSERT_EQ(whole.end, ChildEnd::finished) << whole.detail;
    settings.outputLimit = whole.output.size();
    EXPECT_EQ(verify(run).output, whole.output);
    settings.outputLimit = whole.output.size() - 1;
    const ChildResult over = verify(run);
    EXPECT_EQ(over.end, ChildEnd::failed);
    EXPECT_EQ(over.output, "");
    EXPECT_NE(over.detail.find("output limit"), std::string::npos) << over.detail;
    // The stand-in's 2 MB answer is over the longest answer a run can have.
    settings.outputLimit = longestVerifierAnswer;
    EXPECT_EQ(verify(RunOf("huge")).end, ChildEnd::failed);
}

TEST_P(VerifierPath, TheDeadlineHoldsForAVerifierThatClosesItsOutputAndHangs) {
    settings.cpuSecondsBase = 0.2;
    settings.cpuSecondsPerEmulatedHour = 0;
    settings.wallSecondsPerCpuSecond = 1;
    settings.wallSecondsSlack = 0.3;
    const ChildResult result = verify(RunOf("quiet"));
    EXPECT_EQ(result.end, ChildEnd::overTime) << result.detail;
}

INSTANTIATE_TEST_SUITE_P(Verifier, VerifierPath, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& path) {
                             return std::string(path.param ? "ForkServer" : "Alone");
                         });

} // namespace
