// The stores on their own, each kind against the same cases: schema
// migrations, fair claims, leases, moderation, backup, and PostgreSQL's
// reconnection after its server restarts.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <tuple>
#include <utility>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/api.h"
#include "board/store.h"
#include "board/store_sql.h"
#include "board_process.h"
#include "board_stores.h"

namespace {

constexpr int64_t noon = 1797854400000;
constexpr int64_t hourMs = 3600000;

// Runs statements (one or several) on the store at location behind its
// back; the first value of the last answer ("" when none).
std::string Sql(const std::string& location, const std::string& statements) {
    std::string answer;
    if (location.starts_with("sqlite:")) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(location.substr(7).c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        sqlite3_exec(
            db, statements.c_str(),
            [](void* into, int, char** values, char**) {
                *static_cast<std::string*>(into) = values[0] != nullptr ? values[0] : "";
                return 0;
            },
            &answer, &error);
        if (error != nullptr) ADD_FAILURE() << error << " in " << statements;
        sqlite3_free(error);
        sqlite3_close(db);
        return answer;
    }
    PGconn* db = PQconnectdb(location.c_str());
    PGresult* r = PQexec(db, statements.c_str());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) ADD_FAILURE() << PQerrorMessage(db);
    if (status == PGRES_TUPLES_OK && PQntuples(r) > 0) answer = PQgetvalue(r, 0, 0);
    PQclear(r);
    PQfinish(db);
    return answer;
}

Submission SubmissionOf(const std::string& id, const std::string& name, const std::string& address,
                        int64_t arrivedMs, int64_t runEndMs = 60000) {
    Submission s;
    s.id = id;
    s.name = name;
    s.skeleton = name; // the tests' names are their own skeletons
    s.run = "run-" + id;
    s.runHead = "head-" + id;
    s.runEndMs = runEndMs;
    s.arrivedMs = arrivedMs;
    s.secretHash = "secret-" + id;
    s.playerHash = "player-" + name;
    s.addressKey = address;
    return s;
}

// A verdict that lists the run's one round with this score and ride.
Verdict Listed(int64_t score, const std::string& ride) {
    Verdict v;
    v.status = RunStatus::verified;
    v.category = Category::open;
    v.listed = 0;
    v.rounds = {{0, "arcade", score, 10, 0, false, 0, 300000, 60000000, "crash", 1000, ride}};
    return v;
}

std::vector<std::string> Names(Store& store, const std::string& day = "") {
    BoardQuery q;
    q.category = Category::open;
    q.day = day;
    std::vector<std::string> names;
    for (const BoardEntry& e : store.Board(q)) names.push_back(e.name + ":" + std::to_string(e.score));
    return names;
}

class StoreTest : public BoardStoreTest {
protected:
    void SetUp() override {
        BoardStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = OpenStore(location);
    }
    // Submits, claims and lists a run of its own ride.
    std::string listed(const std::string& id, const std::string& name, int64_t score) {
        EXPECT_EQ(store->Submit(SubmissionOf(id, name, "address-" + name, now)), SubmitResult::accepted);
        const std::optional<Job> job = store->Claim(now, 60000, "test/1");
        EXPECT_TRUE(job);
        if (job) {
            EXPECT_TRUE(store->Finish(*job, Listed(score, "ride-" + id)));
        }
        return id;
    }
    // The order in which pending runs are claimed, by their ids' runs.
    std::vector<std::string> claimOrder(int64_t atMs) {
        std::vector<std::string> order;
        while (const std::optional<Job> job = store->Claim(atMs, 60000, "test/order")) order.push_back(job->run);
        return order;
    }
    std::string stamp() {
        return Sql(location, GetParam() == StoreKind::sqlite ? "PRAGMA user_version"
                                                             : "SELECT version FROM schema_version");
    }

    int64_t now = noon;
    std::unique_ptr<Store> store;
};

// A store kept by the board before versioned migrations (its stamp in
// board_meta) is brought forward with its runs, names and day secret.
TEST_P(StoreTest, AStoreOfTheReleasedSchemaIsMigratedWithItsRuns) {
    store.reset();
    const std::string old = GetParam() == StoreKind::sqlite ? "sqlite:" + folder + "/released.sqlite3"
                                                            : PostgresCluster::Get().NewDatabase();
    const StoreMigration& released = StoreMigrations().front();
    ASSERT_EQ(released.version, 3);
    Sql(old, GetParam() == StoreKind::sqlite ? released.sqlite : released.postgres);
    // As that board left them: a listed run of Ann's, a pending one of Bob's.
    Sql(old, "INSERT INTO board_meta(key, value) VALUES('day_secret', 'kept-secret');"
             "INSERT INTO names(skeleton, player_hash) VALUES('ann', 'pa'), ('bob', 'pb');"
             "INSERT INTO runs(id, name, skeleton, run, run_end_ms, round, arrived_ms, game_state, game_clock, "
             "game_day, round_state, round_issued_ms, secret_hash, player_hash, status, category, listed) VALUES"
             "('r1', 'Ann', 'ann', 'x', 60000, 0, 1000, 'none', 0, '', 'none', 0, 's1', 'pa', 'verified', 'open', "
             "0), ('r2', 'Bob', 'bob', 'y', 7200000, 0, 2000, 'none', 0, '', 'none', 0, 's2', 'pb', 'pending', "
             "NULL, NULL);"
             "INSERT INTO entries(run_seq, run_id, mode, category, day, clean, score, best_trick, reached_us, "
             "when_ms, name, skeleton) VALUES(1, 'r1', 'arcade', 'open', '', '1', 500, 10, 1000, 1000, 'Ann', 'ann');"
             "INSERT INTO best(board, skeleton, run_seq, run_id, name, score, best_trick, reached_us, category, "
             "when_ms) VALUES('arcade/open/all/any', 'ann', 1, 'r1', 'Ann', 500, 10, 1000, 'open', 1000),"
             "('arcade/open/all/clean', 'ann', 1, 'r1', 'Ann', 500, 10, 1000, 'open', 1000)");
    location = old;
    store = OpenStore(old);
    EXPECT_EQ(store->DaySecret(), "kept-secret");
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"Ann:500"}));
    EXPECT_EQ(store->PlaceOf("r1")->all, 1);
    const std::optional<Job> pending = store->Claim(noon, 60000, "test/1");
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->run, "y");
    EXPECT_EQ(stamp(), std::to_string(storeSchema));
    EXPECT_EQ(Sql(old, "SELECT value FROM board_meta WHERE key = 'schema'"), std::to_string(storeSchema));
    // The released run's key is its arrival and length: it stays ahead of
    // a later run of another address.
    EXPECT_EQ(Sql(old, "SELECT fair_at FROM runs WHERE id = 'r2'"), "7202000");
    // Opened again, nothing is applied twice.
    store = OpenStore(old);
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"Ann:500"}));
    Submission ann = SubmissionOf("r3", "ann", "a", noon);
    ann.playerHash = "pa";
    EXPECT_EQ(store->Submit(ann), SubmitResult::accepted) << "Ann's name is hers";
    ann.id = "r4";
    ann.skeleton = "bob";
    EXPECT_EQ(store->Submit(ann), SubmitResult::nameTaken) << "Bob's name stays his";
}

TEST_P(StoreTest, AStoreOfANewerSchemaIsRefusedUntouched) {
    listed("r1", "ann", 100);
    store.reset();
    Sql(location, GetParam() == StoreKind::sqlite ? "PRAGMA user_version = 99"
                                                  : "UPDATE schema_version SET version = 99");
    try {
        OpenStore(location);
        ADD_FAILURE() << "a newer board's store was opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("schema 99, made by a newer board"), std::string::npos) << e.what();
    }
    EXPECT_EQ(stamp(), "99");
    EXPECT_EQ(Sql(location, "SELECT COUNT(*) FROM entries"), "1");
}

// Claims go by each run's virtual finish: one address's queue of long runs
// gives way to another address's short run, and each address's own runs
// keep their order.
TEST_P(StoreTest, ClaimsAreFairBetweenAddresses) {
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(store->Submit(SubmissionOf("busy" + std::to_string(i), "", "busy", noon + i, 2 * hourMs)),
                  SubmitResult::accepted);
    }
    now = noon + 60000;
    ASSERT_EQ(store->Submit(SubmissionOf("short", "", "new", now, 10000)), SubmitResult::accepted);
    ASSERT_EQ(store->Submit(SubmissionOf("long", "", "other", now, 3 * hourMs)), SubmitResult::accepted);
    const std::vector<std::string> order = claimOrder(now);
    EXPECT_EQ(order, (std::vector<std::string>{"run-short", "run-busy0", "run-long", "run-busy1", "run-busy2",
                                               "run-busy3", "run-busy4", "run-busy5", "run-busy6", "run-busy7",
                                               "run-busy8", "run-busy9"}));
}

// Once an address's runs are done, its next run queues from its arrival,
// not behind the work it sent before.
TEST_P(StoreTest, AnAddressIsNotChargedForRunsAlreadyVerified) {
    ASSERT_EQ(store->Submit(SubmissionOf("old", "", "a", noon, 4 * hourMs)), SubmitResult::accepted);
    const std::optional<Job> job = store->Claim(noon, 60000, "test/1");
    ASSERT_TRUE(job);
    Verdict refused;
    refused.reason = "no";
    ASSERT_TRUE(store->Finish(*job, refused));
    now = noon + 1000;
    ASSERT_EQ(store->Submit(SubmissionOf("other", "", "b", now, 60000)), SubmitResult::accepted);
    ASSERT_EQ(store->Submit(SubmissionOf("again", "", "a", now + 1, 10000)), SubmitResult::accepted);
    EXPECT_EQ(claimOrder(now + 1), (std::vector<std::string>{"run-again", "run-other"}));
}

TEST_P(StoreTest, APostponedRunWaitsForItsTimeAndALeasedOneForItsLease) {
    ASSERT_EQ(store->Submit(SubmissionOf("a", "", "x", noon, 1000)), SubmitResult::accepted);
    ASSERT_EQ(store->Submit(SubmissionOf("b", "", "y", noon, 2000)), SubmitResult::accepted);
    const std::optional<Job> first = store->Claim(noon, 10000, "w/1");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->run, "run-a");
    EXPECT_TRUE(store->Postpone(*first, noon + 50000));
    EXPECT_FALSE(store->Postpone(*first, noon + 50000)) << "its lease was given back";
    const std::optional<Job> second = store->Claim(noon, 60000, "w/2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->run, "run-b");
    EXPECT_FALSE(store->Claim(noon + 49999, 10000, "w/3"));
    EXPECT_EQ(claimOrder(noon + 50000), (std::vector<std::string>{"run-a"}));
}

TEST_P(StoreTest, ALeaseIsRenewedOnlyByItsHolderAndReleasedOnlyForItsOwner) {
    for (const char* id : {"a", "b", "c", "d"}) ASSERT_EQ(store->Submit(SubmissionOf(id, "", id, noon)), SubmitResult::accepted);
    const std::optional<Job> held = store->Claim(noon, 15000, "board1/x");
    ASSERT_TRUE(held);
    EXPECT_TRUE(store->RenewLease(*held, noon + 10000, 15000));
    Job stranger = *held;
    stranger.leaseToken = "board2/x";
    EXPECT_FALSE(store->RenewLease(stranger, noon + 10000, 15000));
    ASSERT_TRUE(store->Claim(noon, 60000, "board1/y"));
    ASSERT_TRUE(store->Claim(noon, 60000, "board10/z")); // another owner whose name begins the same
    ASSERT_TRUE(store->Claim(noon, 60000, "board2/w"));
    // Renewed to noon + 25 s: not taken again at noon + 20 s.
    EXPECT_FALSE(store->Claim(noon + 20000, 15000, "board3/v"));

    EXPECT_EQ(store->ReleaseLeases("board1"), 2);
    EXPECT_EQ(store->ReleaseLeases("board1"), 0);
    EXPECT_FALSE(store->RenewLease(*held, noon, 15000)) << "its lease was released";
    EXPECT_EQ(claimOrder(noon + 1).size(), 2U) << "board1's two runs, not board10's nor board2's";

    const std::optional<Job> done = store->Claim(noon + 70000, 15000, "board3/u");
    ASSERT_TRUE(done);
    ASSERT_TRUE(store->Finish(*done, Verdict{}));
    EXPECT_FALSE(store->RenewLease(*done, noon + 70000, 15000)) << "a finished run holds no lease";
}

TEST_P(StoreTest, TheQueueIsCountedByStatusAndPendingWorkByAddress) {
    EXPECT_EQ(store->QueueCounts(), (std::map<std::string, int64_t>{{"pending", 0}, {"refused", 0}, {"verified", 0}}));
    listed("v1", "ann", 100);
    for (const auto& [id, address, length] : {std::tuple{"p1", "a", 60000}, {"p2", "a", 120000}, {"p3", "b", 5000}}) {
        ASSERT_EQ(store->Submit(SubmissionOf(id, "", address, now, length)), SubmitResult::accepted);
    }
    const std::optional<Job> job = store->Claim(now, 60000, "t/1");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->run, "run-p3");
    ASSERT_TRUE(store->Finish(*job, Verdict{}));
    EXPECT_EQ(store->QueueCounts(), (std::map<std::string, int64_t>{{"pending", 2}, {"refused", 1}, {"verified", 1}}));
    const Store::PendingLoad a = store->Pending("a");
    EXPECT_EQ(a.addressMs, 180000);
    EXPECT_EQ(a.addressRuns, 2);
    EXPECT_EQ(a.totalMs, 180000);
    EXPECT_EQ(a.totalRuns, 2);
    const Store::PendingLoad b = store->Pending("b");
    EXPECT_EQ(b.addressRuns, 0);
    EXPECT_EQ(b.addressMs, 0);
    EXPECT_EQ(b.totalRuns, 2);
    EXPECT_TRUE(store->Healthy());
}

// A hidden run leaves every board and its place; its name's next best
// round takes its place; shown again, it is back.
TEST_P(StoreTest, AHiddenRunLeavesTheBoardsUntilShownAgain) {
    listed("a1", "ann", 300);
    listed("a2", "ann", 200);
    listed("b1", "bob", 250);
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"ann:300", "bob:250"}));
    ASSERT_TRUE(store->SetHidden("a1", true));
    EXPECT_TRUE(store->Run("a1")->hidden);
    EXPECT_FALSE(store->Run("a2")->hidden);
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"bob:250", "ann:200"}));
    EXPECT_FALSE(store->PlaceOf("a1"));
    EXPECT_EQ(store->PlaceOf("b1")->all, 1);
    ASSERT_TRUE(store->SetHidden("a1", false));
    EXPECT_FALSE(store->Run("a1")->hidden);
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"ann:300", "bob:250"}));
    EXPECT_FALSE(store->SetHidden("no-such-run", true));
    // Hidden while it waits for its verdict: listed hidden.
    ASSERT_EQ(store->Submit(SubmissionOf("c1", "cy", "c", now)), SubmitResult::accepted);
    ASSERT_TRUE(store->SetHidden("c1", true));
    const std::optional<Job> job = store->Claim(now, 60000, "test/1");
    ASSERT_TRUE(job);
    ASSERT_TRUE(store->Finish(*job, Listed(900, "ride-c1")));
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"ann:300", "bob:250"}));
    ASSERT_TRUE(store->SetHidden("c1", false));
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"cy:900", "ann:300", "bob:250"}));
}

// A banned name leaves the boards with all its runs, and no run can take
// it again, by submission or by renaming.
TEST_P(StoreTest, ABannedNameLeavesTheBoardsAndIsGivenToNoRun) {
    listed("a1", "ann", 300);
    listed("b1", "bob", 250);
    store->BanName("ann");
    store->BanName("ann"); // twice is once
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"bob:250"}));
    EXPECT_FALSE(store->PlaceOf("a1"));
    EXPECT_EQ(store->Submit(SubmissionOf("a2", "ann", "x", now)), SubmitResult::nameBanned);
    EXPECT_FALSE(store->Run("a2")) << "nothing kept";
    EXPECT_EQ(store->Rename("b1", "secret-b1", "player-bob", "Ann", "ann"), OwnResult::nameBanned);
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"bob:250"}));
    // Unhiding a run does not bring back its banned name.
    ASSERT_TRUE(store->SetHidden("a1", true));
    ASSERT_TRUE(store->SetHidden("a1", false));
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"bob:250"}));
    // Its owner may give it another name.
    EXPECT_EQ(store->Rename("a1", "secret-a1", "player-ann", "Cy", "cy"), OwnResult::done);
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"Cy:300", "bob:250"}));
}

TEST_P(StoreTest, ABackupIsAWholeCopyTakenWhileOthersWrite) {
    listed("a1", "ann", 300);
    const std::string copy = folder + "/copy.sqlite3";
    if (GetParam() == StoreKind::postgres) {
        try {
            store->Backup(copy);
            ADD_FAILURE() << "PostgreSQL was backed up by the board";
        } catch (const StoreError& e) {
            EXPECT_NE(std::string(e.what()).find("pg_dump"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(copy));
        return;
    }
    // Another connection writes all the while, as a running board would.
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        std::unique_ptr<Store> other = OpenStore(location);
        for (int i = 0; !stop && i < 5000; ++i) {
            other->Submit(SubmissionOf("w" + std::to_string(i), "", "w", noon));
            ++written;
        }
    });
    while (written < 20) std::this_thread::yield();
    store->Backup(copy);
    stop = true;
    writer.join();
    std::unique_ptr<Store> restored = OpenStore("sqlite:" + copy);
    EXPECT_EQ(Names(*restored), (std::vector<std::string>{"ann:300"}));
    EXPECT_GE(restored->QueueCounts()["pending"], 20);
    EXPECT_EQ(restored->DaySecret(), store->DaySecret());
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_FALSE(entry.path().string().ends_with(".new")) << "a pending copy is left: " << entry.path();
    }
    // A backup never writes over a file.
    try {
        store->Backup(copy);
        ADD_FAILURE() << "a backup wrote over a file";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("a file is there already"), std::string::npos) << e.what();
    }
    try {
        store->Backup(folder + "/no-such-folder/copy.sqlite3");
        ADD_FAILURE() << "a backup into no folder";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("cannot back up"), std::string::npos) << e.what();
    }
}

// What a command prints on both its outputs, and its exit status.
std::pair<std::string, int> Command(const std::vector<std::string>& words) {
    std::string line = FARROWICK_BOARD_BINARY;
    for (const std::string& w : words) line += " '" + w + "'";
    std::string text;
    std::FILE* pipe = ::popen((line + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return {"", -1};
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    const int status = ::pclose(pipe);
    return {text, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The operator's one-shot commands, on the store a running board uses.
TEST_P(StoreTest, TheOperatorHidesRunsAndBansNamesFromTheCommandLine) {
    listed("0123456789abcdef01234567", "ann", 300);
    listed("fedcba9876543210fedcba98", "bob", 250);
    const std::vector<std::string> where =
        GetParam() == StoreKind::sqlite ? std::vector<std::string>{"--data", folder}
                                        : std::vector<std::string>{"--database", location};
    auto command = [&](std::vector<std::string> words) {
        words.insert(words.begin(), where.begin(), where.end());
        return Command(words);
    };
    EXPECT_EQ(command({"--hide", "0123456789abcdef01234567"}),
              std::pair(std::string("farrowick-board: run 0123456789abcdef01234567 is hidden\n"), 0));
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"bob:250"}));
    EXPECT_EQ(command({"--unhide", "0123456789abcdef01234567"}).second, 0);
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"ann:300", "bob:250"}));
    EXPECT_EQ(command({"--hide", "no-such-run"}),
              std::pair(std::string("farrowick-board: there is no run no-such-run\n"), 1));
    // Banned as the board reads names: "BOB" is bob.
    const auto [said, status] = command({"--ban-name", "BOB"});
    EXPECT_EQ(status, 0) << said;
    EXPECT_NE(said.find("the name BOB, and names that look like it, are banned"), std::string::npos) << said;
    EXPECT_EQ(Names(*store), (std::vector<std::string>{"ann:300"}));
    EXPECT_EQ(command({"--ban-name", "  "}).second, 1);
    EXPECT_EQ(command({"--hide", "a", "--ban-name", "b"}).second, 2) << "one command at a time";
    if (GetParam() == StoreKind::sqlite) {
        const auto [backedUp, code] = command({"--backup", folder + "/copy.sqlite3"});
        EXPECT_EQ(code, 0) << backedUp;
        EXPECT_EQ(Names(*OpenStore("sqlite:" + folder + "/copy.sqlite3")), (std::vector<std::string>{"ann:300"}));
        EXPECT_EQ(Command({"--data", folder + "/nothing", "--hide", "x"}).second, 1);
        EXPECT_FALSE(std::filesystem::exists(folder + "/nothing")) << "no store is made for a command";
    } else {
        EXPECT_EQ(command({"--backup", folder + "/copy.sqlite3"}).second, 2) << "PostgreSQL is backed up by pg_dump";
    }
}

// A hidden run's page says it was taken off, and gives nothing of the run.
TEST_P(StoreTest, AHiddenRunsPageSaysItWasTakenOff) {
    const std::string id = listed("0123456789abcdef01234567", "ann", 300);
    ASSERT_TRUE(store->SetHidden(id, true));
    Api api(*store, [this] { return now; }, 0);
    for (const std::string& path : {"/api/runs/" + id, "/api/runs/" + id + "/run"}) {
        const ApiResponse r = api.Handle({"GET", path, {}, "", "192.0.2.1", "secret-" + id});
        EXPECT_EQ(r.status, 200);
        EXPECT_NE(r.body.find(R"("hidden":true)"), std::string::npos) << r.body;
        EXPECT_NE(r.body.find("this run was taken off the board"), std::string::npos) << r.body;
        EXPECT_EQ(r.body.find("run-" + id), std::string::npos) << r.body;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values(StoreKind::sqlite, StoreKind::postgres),
                         StoreKindName);

// The shared statements in PostgreSQL's form.
TEST(SharedStatements, TakePostgresPlaceholdersAndRowLocks) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"a = ? AND b = ?", "a = $1 AND b = $2"},
        {"?1 + ?1 - ?12", "$1 + $1 - $12"},
        {"x = '?' AND y = ? AND z = 'it''s?'", "x = '?' AND y = $1 AND z = 'it''s?'"},
        {"(SELECT 1 LIMIT 1 /*PG: FOR UPDATE SKIP LOCKED*/) AND ?2", "(SELECT 1 LIMIT 1 FOR UPDATE SKIP LOCKED) AND $2"},
        {"x = '/*PG: no*/'", "x = '/*PG: no*/'"},
    };
    for (const auto& [sqlite, postgres] : cases) EXPECT_EQ(PostgresStatement(sqlite), postgres) << sqlite;
}

// SQLite: a write waits while another connection holds the write lock,
// and goes through once it is let go.
TEST(SqliteStore, AWriteWaitsForAnotherWritersLock) {
    std::string name = (std::filesystem::temp_directory_path() / "farrowick-board-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const std::string path = name + "/board.sqlite3";
    std::unique_ptr<Store> store = OpenStore("sqlite:" + path);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> submitted{false};
    std::thread submit([&] {
        EXPECT_EQ(store->Submit(SubmissionOf("a", "", "x", noon)), SubmitResult::accepted);
        submitted = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(submitted) << "it went through another writer's lock";
    EXPECT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    submit.join();
    EXPECT_TRUE(submitted);
    sqlite3_close(other);
    store.reset();
    std::filesystem::remove_all(name);
}

// PostgreSQL restarted under a store: the same object answers again once
// the server is back, for reads and writes; while it is down, it fails with
// a StoreError, at once or after its backoff, never by hanging.
class PostgresRestart : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL's binaries are not in " << postgresBin;
        ASSERT_TRUE(PostgresCluster::Get().started()) << PostgresCluster::Get().failure();
        location = PostgresCluster::Get().NewDatabase();
    }
    // Tries op until it does not throw, a bounded number of times; how many.
    template <typename Op>
    static int TriesUntilItAnswers(Op op) {
        for (int tries = 1; tries <= 200; ++tries) {
            try {
                op();
                return tries;
            } catch (const StoreError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        return -1;
    }
    std::string location;
};

TEST_P(PostgresRestart, TheSameStoreAnswersAgainAfterARestart) {
    std::unique_ptr<Store> store = OpenStore(location);
    ASSERT_EQ(store->Submit(SubmissionOf("a", "ann", "x", noon)), SubmitResult::accepted);
    ASSERT_TRUE(PostgresCluster::Get().Restart(GetParam()));
    // The first read after the restart finds its connection gone and is
    // tried once more on a new one: it answers at once.
    EXPECT_TRUE(store->Healthy());
    EXPECT_EQ(store->QueueCounts()["pending"], 1);
    ASSERT_TRUE(PostgresCluster::Get().Restart(GetParam()));
    EXPECT_GT(TriesUntilItAnswers([&] {
                  if (store->Submit(SubmissionOf("b", "ann", "x", noon)) != SubmitResult::accepted) {
                      throw StoreError("not accepted");
                  }
              }),
              0);
    EXPECT_EQ(store->QueueCounts()["pending"], 2);
    const std::optional<Job> job = store->Claim(noon, 60000, "t/1");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->run, "run-a");
}

// Down for a while: each use fails with a StoreError, and once the server
// is back, the store answers within its backoff.
TEST_P(PostgresRestart, WhileTheServerIsDownTheStoreFailsAndThenComesBack) {
    std::unique_ptr<Store> store = OpenStore(location);
    ASSERT_TRUE(PostgresCluster::Get().Stop(GetParam()));
    EXPECT_FALSE(store->Healthy());
    for (int i = 0; i < 3; ++i) EXPECT_THROW(store->QueueCounts(), StoreError);
    EXPECT_THROW(store->Submit(SubmissionOf("a", "", "x", noon)), StoreError);
    ASSERT_TRUE(PostgresCluster::Get().Start());
    EXPECT_GT(TriesUntilItAnswers([&] { store->QueueCounts(); }), 0);
    EXPECT_TRUE(store->Healthy());
    EXPECT_EQ(store->Submit(SubmissionOf("a", "", "x", noon)), SubmitResult::accepted);
}

// The board's server on PostgreSQL answers again after its database
// restarts, without being restarted itself.
TEST_P(PostgresRestart, TheBoardsServerAnswersAgainAfterItsDatabaseRestarts) {
    BoardProcess board({"--database", location, "--workers", "0", "--port", "0"});
    ASSERT_TRUE(board.ready());
    ASSERT_EQ(Http(board.port(), "GET", "/api/board").status, 200);
    ASSERT_TRUE(PostgresCluster::Get().Restart(GetParam()));
    int tries = 0;
    int status = 0;
    while (status != 200 && ++tries <= 200) {
        status = Http(board.port(), "GET", "/api/board?mode=simulation").status;
        if (status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(status, 200) << "after " << tries << " tries";
}

INSTANTIATE_TEST_SUITE_P(Modes, PostgresRestart, ::testing::Values("fast", "immediate"));

} // namespace
