// The workers' leases: short, renewed while the verifier runs, taken again
// soon after a worker dies, and given back at once by an embedded board that
// starts again; and what the workers count for /metrics.
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <thread>

#include "board/lease.h"
#include "board/metrics.h"
#include "board/random_text.h"
#include "board/worker.h"
#include "board_process.h"
#include "board_runs.h"
#include "board_sql.h"
#include "board_stores.h"
#include "support/scratch_folder.h"

namespace {

// A counter's value in the process's /metrics text (0 when it is not there).
double MetricOf(const std::string& series) {
    const std::string text = Metrics().Render({});
    const size_t at = text.find("\n" + series + " ");
    return at == std::string::npos ? 0 : std::stod(text.substr(at + series.size() + 2));
}

class WorkerLeases : public BoardStoreTest {
protected:
    void SetUp() override {
        BoardStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = OpenStore(location);
        settings.verifier.program = FARROWICK_FAKE_VERIFIER;
        if (sanitized) settings.verifier.memoryBytes = 0;
        settings.leaseOwner = "test-worker";
    }

    // A run of the stand-in's words, from the test's own address.
    std::string submit(const std::string& words) {
        Submission s;
        s.id = RandomHex(12);
        s.run = RunOf(words);
        s.runEndMs = 60000;
        s.arrivedMs = now;
        s.playerHash = Sha256Hex("ann");
        s.addressKey = "test";
        EXPECT_EQ(store->Submit(s), SubmitResult::accepted);
        return s.id;
    }
    RunStatus statusOf(const std::string& id) {
        const std::optional<RunView> v = store->Run(id);
        EXPECT_TRUE(v);
        return v ? v->status : RunStatus::pending;
    }
    std::string leaseOf(const std::string& id) {
        return SqlAnswer(location, ("SELECT lease_token FROM runs WHERE id = '" + id + "'").c_str());
    }

    int64_t now = 1797854400000; // 2026-12-21 12:00:00 UTC
    std::unique_ptr<Store> store;
    WorkerSettings settings;
};

// The lease is shorter than the verification: only its renewals, on the
// board's real clock, keep another worker from taking the run.
TEST_P(WorkerLeases, ALeaseRenewedWhileItsVerifierRunsKeepsTheRunFromOtherWorkers) {
    struct Case {
        const char* what;
        int64_t renewEveryMs;
        bool kept;
    };
    const Case cases[] = {{"renewed", 100, true}, {"never renewed", 3600000, false}};
    settings.leaseMs = 1500;
    int ride = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.renewEveryMs = c.renewEveryMs;
        const std::string id = submit("nap2500 arcade:100:h" + std::to_string(++ride));
        std::atomic<bool> done{false};
        std::thread worker([&] {
            EXPECT_TRUE(VerifyOnePending(*store, settings, RealTimeMs));
            done = true;
        });
        // The worker's claim first, under a token of its owner's.
        std::string token;
        for (int i = 0; i < 500 && token.empty(); ++i) {
            token = leaseOf(id);
            if (token.empty()) ::usleep(10000);
        }
        EXPECT_TRUE(token.starts_with("test-worker/")) << token;
        const std::unique_ptr<Store> rival = OpenStore(location);
        std::optional<Job> taken;
        while (!done && !taken) {
            taken = rival->Claim(RealTimeMs(), 60000, "rival/1");
            if (!taken) ::usleep(50000);
        }
        worker.join();
        EXPECT_EQ(!taken, c.kept);
        if (c.kept) {
            EXPECT_EQ(statusOf(id), RunStatus::verified);
        } else {
            // The first worker's verdict came after its lease: it is not kept,
            // and the run is the rival's to finish.
            EXPECT_EQ(statusOf(id), RunStatus::pending);
            ASSERT_TRUE(taken);
            EXPECT_EQ(taken->attempts, 2);
            Verdict refused;
            refused.reason = "done by the rival";
            EXPECT_TRUE(rival->Finish(*taken, refused));
        }
    }
}

// A worker killed mid-run stops renewing: with the default lease its run is
// verified by another within 15 s of the board's clock.
TEST_P(WorkerLeases, ADeadWorkersRunIsTakenAgainOnceItsShortLeaseRunsOut) {
    const int64_t lease = WorkerSettings{}.leaseMs;
    EXPECT_EQ(lease, 15000);
    const std::string id = submit("arcade:100");
    ASSERT_TRUE(store->Claim(now, lease, "dead-worker/1"));
    const auto verifyAt = [&](int64_t atMs) { return VerifyOnePending(*store, settings, [atMs] { return atMs; }); };
    EXPECT_FALSE(verifyAt(now + lease - 1));
    EXPECT_EQ(statusOf(id), RunStatus::pending);
    const double verified = MetricOf("farrowick_board_verdicts_total{verdict=\"verified\"}");
    EXPECT_TRUE(verifyAt(now + lease));
    EXPECT_EQ(statusOf(id), RunStatus::verified);
    EXPECT_EQ(MetricOf("farrowick_board_verdicts_total{verdict=\"verified\"}"), verified + 1);
}

// Each failed try is a verifier failure for /metrics; the run's refusal
// after the last is one refused verdict.
TEST_P(WorkerLeases, FailedVerifiersAndVerdictsAreCounted) {
    settings.maxAttempts = 2;
    submit("crash");
    const double failures = MetricOf("farrowick_board_verifier_failures_total");
    const double refused = MetricOf("farrowick_board_verdicts_total{verdict=\"refused\"}");
    const double verifications = MetricOf("farrowick_board_verification_seconds_count");
    EXPECT_TRUE(VerifyOnePending(*store, settings, [this] { return now; }));
    EXPECT_EQ(MetricOf("farrowick_board_verdicts_total{verdict=\"refused\"}"), refused);
    EXPECT_TRUE(VerifyOnePending(*store, settings, [this] { return now + settings.retryFirstMs; }));
    EXPECT_EQ(MetricOf("farrowick_board_verifier_failures_total"), failures + 2);
    EXPECT_EQ(MetricOf("farrowick_board_verdicts_total{verdict=\"refused\"}"), refused + 1);
    EXPECT_EQ(MetricOf("farrowick_board_verification_seconds_count"), verifications + 2);
}

// A copy of a listed ride is refused by the store as it records the verdict:
// it counts, and is logged, as the refusal the store kept.
TEST_P(WorkerLeases, ACopyCountsAsTheRefusalTheStoreKept) {
    const double verified = MetricOf("farrowick_board_verdicts_total{verdict=\"verified\"}");
    const double refused = MetricOf("farrowick_board_verdicts_total{verdict=\"refused\"}");
    const std::string first = submit("arcade:100");
    const std::string copy = submit("arcade:100");
    while (VerifyOnePending(*store, settings, [this] { return now; })) {
    }
    EXPECT_EQ(statusOf(first), RunStatus::verified);
    EXPECT_EQ(statusOf(copy), RunStatus::refused);
    EXPECT_EQ(MetricOf("farrowick_board_verdicts_total{verdict=\"verified\"}"), verified + 1);
    EXPECT_EQ(MetricOf("farrowick_board_verdicts_total{verdict=\"refused\"}"), refused + 1);
}

INSTANTIATE_TEST_SUITE_P(Stores, WorkerLeases, ::testing::Values(StoreKind::sqlite, StoreKind::postgres),
                         StoreKindName);

TEST(LeaseOwners, AnEmbeddedBoardsOwnerIsItsStoreFilesAndNoOthers) {
    const std::string owner = EmbeddedLeaseOwner("sqlite:/tmp/board/board.sqlite3");
    EXPECT_EQ(EmbeddedLeaseOwner("sqlite:/tmp/board/../board/board.sqlite3"), owner);
    EXPECT_NE(EmbeddedLeaseOwner("sqlite:/tmp/other/board.sqlite3"), owner);
    EXPECT_NE(ProcessLeaseOwner(), ProcessLeaseOwner()) << "two worker processes never share an owner";
    for (const std::string& o : {owner, ProcessLeaseOwner()}) {
        EXPECT_EQ(o.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"),
                  std::string::npos)
            << o;
        EXPECT_TRUE(LeaseTokenOf(o).starts_with(o + "/"));
    }
}

// An embedded board killed mid-run (kill -9) holds leases nobody renews: at
// its next start it takes back its own at once, and no other worker's.
class EmbeddedBoard : public ScratchFolder {};

TEST_F(EmbeddedBoard, TakesBackItsOwnLeasesWhenItStarts) {
    const std::string location = "sqlite:" + folder.string() + "/board.sqlite3";
    std::string own;
    std::string others;
    {
        const std::unique_ptr<Store> store = OpenStore(location);
        for (std::string* id : {&own, &others}) {
            Submission s;
            s.id = *id = RandomHex(12);
            s.run = RunOf(id == &own ? "arcade:100" : "arcade:200");
            s.runEndMs = 60000;
            s.arrivedMs = RealTimeMs();
            s.playerHash = Sha256Hex("ann");
            ASSERT_EQ(store->Submit(s), SubmitResult::accepted);
        }
        // Leases of an hour: neither runs out while the test looks.
        const std::optional<Job> first =
            store->Claim(RealTimeMs(), 3600000, LeaseTokenOf(EmbeddedLeaseOwner(location)));
        ASSERT_TRUE(first);
        ASSERT_EQ(first->run, RunOf("arcade:100"));
        ASSERT_TRUE(store->Claim(RealTimeMs(), 3600000, "another-worker/1"));
    }
    std::vector<std::string> options{"--port",    "0", "--data", folder.string(), "--verifier", FARROWICK_FAKE_VERIFIER,
                                     "--workers", "1"};
    if (sanitized) options.insert(options.end(), {"--verifier-memory", "0"});
    BoardProcess board(options);
    ASSERT_TRUE(board.ready());
    std::string status;
    for (int i = 0; i < 200 && status != "verified"; ++i) {
        if (i > 0) ::usleep(50000);
        const HttpAnswer answer = Http(board.port(), "GET", "/api/runs/" + own);
        status = nlohmann::json::parse(answer.body, nullptr, false).value("status", "");
    }
    EXPECT_EQ(status, "verified");
    const HttpAnswer other = Http(board.port(), "GET", "/api/runs/" + others);
    EXPECT_EQ(nlohmann::json::parse(other.body, nullptr, false).value("status", ""), "pending");
}

} // namespace
