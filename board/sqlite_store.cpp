// The embedded store: one SQLite file in WAL mode, synchronous=FULL so that
// a commit is on the disk before a submission is answered. Claims take the
// write lock first (BEGIN IMMEDIATE), so two workers never claim one run.
#include <sqlite3.h>

#include <string>
#include <utility>

#include "board/store.h"

namespace {

constexpr int busyTimeoutMs = 10000;

const char* const schema = R"(
CREATE TABLE IF NOT EXISTS tickets(
    id TEXT PRIMARY KEY, issued_ms INTEGER NOT NULL, day TEXT NOT NULL, used INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS runs(
    id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, run TEXT NOT NULL, claimed_score INTEGER,
    ticket_issued_ms INTEGER, ticket_day TEXT NOT NULL DEFAULT '', arrived_ms INTEGER NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending', reason TEXT NOT NULL DEFAULT '', category TEXT NOT NULL DEFAULT 'open',
    day TEXT NOT NULL DEFAULT '', end_ms INTEGER NOT NULL DEFAULT 0, lease_token TEXT NOT NULL DEFAULT '',
    lease_until INTEGER NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0,
    secret_hash TEXT NOT NULL DEFAULT '', listed_round INTEGER);
CREATE INDEX IF NOT EXISTS runs_pending ON runs(status, id);
CREATE TABLE IF NOT EXISTS rounds(
    run_id INTEGER NOT NULL REFERENCES runs(id), idx INTEGER NOT NULL, mode TEXT NOT NULL, score INTEGER NOT NULL,
    best_trick INTEGER NOT NULL, boosts INTEGER NOT NULL, master INTEGER NOT NULL, delay INTEGER NOT NULL,
    end_ms INTEGER NOT NULL, clean INTEGER NOT NULL, category TEXT NOT NULL, day TEXT NOT NULL, name TEXT NOT NULL,
    when_ms INTEGER NOT NULL, PRIMARY KEY(run_id, idx));
CREATE INDEX IF NOT EXISTS rounds_board ON rounds(mode, category, score DESC);
)";

class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
            throw StoreError(std::string("SQLite could not prepare a query: ") + sqlite3_errmsg(db));
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(statement_); }

    // Binds the values in order and leaves the statement ready to step.
    template <typename... Values>
    Statement& with(const Values&... values) {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }
    // True while a row is there; throws on a failure.
    bool step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(statement_);
        throw StoreError("SQLite: " + message);
    }
    void run() {
        while (step()) {
        }
        sqlite3_reset(statement_);
    }
    int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::string text(int column) const {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_column_bytes(statement_, column));
    }
    void done() { sqlite3_reset(statement_); }

private:
    void bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void bind(int index, int value) { sqlite3_bind_int64(statement_, index, value); }
    void bind(int index, bool value) { sqlite3_bind_int64(statement_, index, value ? 1 : 0); }
    void bind(int index, const std::string& value) {
        sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, const char* value) { sqlite3_bind_text(statement_, index, value, -1, SQLITE_TRANSIENT); }
    void bind(int index, const std::optional<int64_t>& value) {
        if (value) {
            sqlite3_bind_int64(statement_, index, *value);
        } else {
            sqlite3_bind_null(statement_, index);
        }
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open the board's store " + path + ": " + message);
        }
        try {
            sqlite3_busy_timeout(db_, busyTimeoutMs);
            execute("PRAGMA journal_mode=WAL");
            execute("PRAGMA synchronous=FULL");
            execute("PRAGMA foreign_keys=ON");
            execute(schema);
            addColumnOfLaterVersions();
            statements_.emplace(db_);
        } catch (...) {
            statements_.reset();
            sqlite3_close(db_);
            throw;
        }
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    ~SqliteStore() override {
        statements_.reset();
        sqlite3_close(db_);
    }

    void AddTicket(const Ticket& ticket) override {
        statements_->addTicket.with(ticket.id, ticket.issuedMs, ticket.day).run();
    }

    int64_t Submit(const Submission& s) override {
        Transaction transaction(*this);
        std::optional<int64_t> issued;
        std::string day;
        if (!s.ticket.empty()) {
            auto& use = statements_->findTicket.with(s.ticket);
            if (use.step()) {
                issued = use.integer(0);
                day = use.text(1);
            }
            use.done();
        }
        statements_->addRun.with(s.name, s.run, s.claimedScore, issued, day, s.round, s.arrivedMs, s.secretHash).run();
        const int64_t id = sqlite3_last_insert_rowid(db_);
        transaction.commit();
        return id;
    }

    std::optional<Job> Claim(int64_t nowMs, int64_t leaseMs, const std::string& leaseToken) override {
        Transaction transaction(*this);
        auto& pick = statements_->pickJob.with(nowMs);
        if (!pick.step()) {
            pick.done();
            transaction.commit();
            return std::nullopt;
        }
        Job job;
        job.id = pick.integer(0);
        job.run = pick.text(1);
        if (!pick.isNull(2)) job.claimedScore = pick.integer(2);
        if (!pick.isNull(3)) job.ticketIssuedMs = pick.integer(3);
        job.ticketDay = pick.text(4);
        job.arrivedMs = pick.integer(5);
        job.attempts = static_cast<int>(pick.integer(6)) + 1;
        if (!pick.isNull(7)) job.round = pick.integer(7);
        job.leaseToken = leaseToken;
        pick.done();
        statements_->leaseJob.with(leaseToken, nowMs + leaseMs, job.id).run();
        transaction.commit();
        return job;
    }

    bool Finish(const Job& job, const Verdict& v) override {
        Transaction transaction(*this);
        const bool verified = v.status == RunStatus::verified;
        statements_->finishJob
            .with(StatusName(v.status), v.reason, CategoryName(v.category), v.day, v.endMs, job.id, job.leaseToken)
            .run();
        if (sqlite3_changes(db_) != 1) return false;
        if (verified) {
            std::string name;
            int64_t arrived = 0;
            auto& info = statements_->runInfo.with(job.id);
            if (info.step()) {
                name = info.text(0);
                arrived = info.integer(1);
            }
            info.done();
            for (const Round& r : v.rounds) {
                const bool clean = r.boosts == 0 && !r.master && r.delay == 0;
                statements_->addRound
                    .with(job.id, r.index, r.mode, r.score, r.bestTrick, r.boosts, r.master, r.delay, r.endMs, clean,
                          CategoryName(v.category), v.day, name, arrived)
                    .run();
            }
        }
        transaction.commit();
        return true;
    }

    // Prepared here, not with the statements above: retries are rare.
    bool Postpone(const Job& job, int64_t notBeforeMs) override {
        Statement postpone(db_, "UPDATE runs SET lease_token = '', lease_until = ? "
                                "WHERE id = ? AND lease_token = ? AND status = 'pending'");
        postpone.with(notBeforeMs, job.id, job.leaseToken).run();
        return sqlite3_changes(db_) == 1;
    }

    std::optional<RunView> Run(int64_t id) override {
        auto& get = statements_->getRun.with(id);
        if (!get.step()) {
            get.done();
            return std::nullopt;
        }
        RunView view;
        view.id = id;
        view.name = get.text(0);
        view.run = get.text(1);
        const std::string status = get.text(2);
        view.status = status == "verified"  ? RunStatus::verified
                      : status == "refused" ? RunStatus::refused
                                            : RunStatus::pending;
        view.reason = get.text(3);
        view.category = get.text(4) == "live" ? Category::live : Category::open;
        view.day = get.text(5);
        view.arrivedMs = get.integer(6);
        get.done();
        auto& rounds = statements_->getRounds.with(id);
        while (rounds.step()) {
            view.rounds.push_back({rounds.text(0), rounds.integer(1), rounds.integer(2), rounds.integer(3),
                                   rounds.integer(4) != 0, rounds.integer(5), rounds.integer(6), rounds.integer(7)});
        }
        return view;
    }

    std::vector<BoardEntry> Board(const BoardQuery& q) override {
        auto& board = statements_->board.with(q.mode, CategoryName(q.category), q.day, q.cleanOnly,
                                              static_cast<int64_t>(q.limit));
        std::vector<BoardEntry> entries;
        while (board.step()) {
            BoardEntry e;
            e.rank = static_cast<int>(entries.size()) + 1;
            e.name = board.text(0);
            e.score = board.integer(1);
            e.bestTrick = board.integer(2);
            e.id = board.integer(3);
            e.whenMs = board.integer(4);
            e.run = board.text(5);
            entries.push_back(std::move(e));
        }
        return entries;
    }

    bool Rename(int64_t id, const std::string& secretHash, const std::string& name) override {
        Transaction transaction(*this);
        statements_->renameRun.with(name, id, secretHash).run();
        if (sqlite3_changes(db_) != 1) return false;
        statements_->renameRounds.with(name, id).run();
        transaction.commit();
        return true;
    }

    bool Discard(int64_t id, const std::string& secretHash) override {
        Transaction transaction(*this);
        auto& owned = statements_->ownRun.with(id, secretHash);
        const bool found = owned.step();
        owned.done();
        if (!found) return false;
        statements_->dropRounds.with(id).run();
        statements_->dropRun.with(id).run();
        transaction.commit();
        return true;
    }

private:
    struct Statements {
        explicit Statements(sqlite3* db)
            : begin(db, "BEGIN IMMEDIATE"), commit(db, "COMMIT"), rollback(db, "ROLLBACK"),
              addTicket(db, "INSERT INTO tickets(id, issued_ms, day) VALUES(?, ?, ?)"),
              findTicket(db, "SELECT issued_ms, day FROM tickets WHERE id = ?"),
              addRun(db, "INSERT INTO runs(name, run, claimed_score, ticket_issued_ms, ticket_day, listed_round, "
                         "arrived_ms, secret_hash) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"),
              pickJob(db, "SELECT id, run, claimed_score, ticket_issued_ms, ticket_day, arrived_ms, attempts, "
                          "listed_round FROM runs WHERE status = 'pending' AND lease_until <= ? ORDER BY id LIMIT 1"),
              leaseJob(db, "UPDATE runs SET lease_token = ?, lease_until = ?, attempts = attempts + 1 WHERE id = ?"),
              finishJob(db, "UPDATE runs SET status = ?, reason = ?, category = ?, day = ?, end_ms = ?, "
                            "lease_token = '' WHERE id = ? AND lease_token = ? AND status = 'pending'"),
              runInfo(db, "SELECT name, arrived_ms FROM runs WHERE id = ?"),
              addRound(db, "INSERT INTO rounds(run_id, idx, mode, score, best_trick, boosts, master, delay, end_ms, "
                           "clean, category, day, name, when_ms) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              getRun(db, "SELECT name, run, status, reason, category, day, arrived_ms FROM runs WHERE id = ?"),
              getRounds(db, "SELECT mode, score, best_trick, boosts, master, delay, end_ms, idx FROM rounds "
                            "WHERE run_id = ? ORDER BY idx"),
              board(db, "SELECT name, score, best_trick, run_id, when_ms, run FROM ("
                        " SELECT r.name, r.score, r.best_trick, r.run_id, r.when_ms, u.run, ROW_NUMBER() OVER ("
                        "  PARTITION BY r.name ORDER BY r.score DESC, r.best_trick DESC, r.when_ms, r.run_id, r.idx) n"
                        " FROM rounds r JOIN runs u ON u.id = r.run_id"
                        " WHERE r.mode = ?1 AND r.category = ?2 AND (?3 = '' OR r.day = ?3) AND (?4 = 0 OR r.clean = 1)"
                        " AND r.name <> ''"
                        ") WHERE n = 1 ORDER BY score DESC, best_trick DESC, when_ms, run_id LIMIT ?5"),
              renameRun(db, "UPDATE runs SET name = ? WHERE id = ? AND secret_hash = ? AND secret_hash <> ''"),
              renameRounds(db, "UPDATE rounds SET name = ? WHERE run_id = ?"),
              ownRun(db, "SELECT 1 FROM runs WHERE id = ? AND secret_hash = ? AND secret_hash <> ''"),
              dropRounds(db, "DELETE FROM rounds WHERE run_id = ?"), dropRun(db, "DELETE FROM runs WHERE id = ?") {}
        Statement begin, commit, rollback, addTicket, findTicket, addRun, pickJob, leaseJob, finishJob, runInfo,
            addRound, getRun, getRounds, board, renameRun, renameRounds, ownRun, dropRounds, dropRun;
    };

    // Rolled back unless committed: a failure half way keeps nothing.
    class Transaction {
    public:
        explicit Transaction(SqliteStore& store) : store_(store) { store_.statements_->begin.with().run(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction() {
            if (!done_) {
                try {
                    store_.statements_->rollback.with().run();
                } catch (const StoreError&) { // nothing more to undo
                }
            }
        }
        void commit() {
            store_.statements_->commit.with().run();
            done_ = true;
        }

    private:
        SqliteStore& store_;
        bool done_ = false;
    };

    // A store made by an earlier board gets the columns added since: runs'
    // secrets, then the one round a run was sent for. (Its tickets keep their
    // "used" column, which nothing reads any more: a ticket times all the
    // runs of its attempt.)
    void addColumnOfLaterVersions() {
        const struct {
            const char* name;
            const char* add;
        } columns[] = {
            {"secret_hash", "ALTER TABLE runs ADD COLUMN secret_hash TEXT NOT NULL DEFAULT ''"},
            {"listed_round", "ALTER TABLE runs ADD COLUMN listed_round INTEGER"},
        };
        Statement has(db_, "SELECT 1 FROM pragma_table_info('runs') WHERE name = ?");
        for (const auto& column : columns) {
            const bool found = has.with(column.name).step();
            has.done();
            if (!found) execute(column.add);
        }
    }

    void execute(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("SQLite: " + message);
        }
    }

    sqlite3* db_ = nullptr;
    std::optional<Statements> statements_;
};

} // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }
