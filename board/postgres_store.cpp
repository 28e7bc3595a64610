// The shared store: PostgreSQL through libpq, for front ends and workers on
// any number of machines. A claim takes the oldest free pending run with
// FOR UPDATE SKIP LOCKED, so workers never wait on each other's rows.
#include <libpq-fe.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/store.h"

namespace {

// Every process that opens the store makes the tables the first time; the
// advisory lock keeps two of them from making them at once.
const char* const schema = R"(
SET client_min_messages = warning;
SELECT pg_advisory_xact_lock(7326151);
CREATE TABLE IF NOT EXISTS tickets(
    id TEXT PRIMARY KEY, issued_ms BIGINT NOT NULL, day TEXT NOT NULL, used BOOLEAN NOT NULL DEFAULT FALSE);
CREATE TABLE IF NOT EXISTS runs(
    id BIGSERIAL PRIMARY KEY, name TEXT NOT NULL, run TEXT NOT NULL, claimed_score BIGINT,
    ticket_issued_ms BIGINT, ticket_day TEXT NOT NULL DEFAULT '', arrived_ms BIGINT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending', reason TEXT NOT NULL DEFAULT '', category TEXT NOT NULL DEFAULT 'open',
    day TEXT NOT NULL DEFAULT '', end_ms BIGINT NOT NULL DEFAULT 0, lease_token TEXT NOT NULL DEFAULT '',
    lease_until BIGINT NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0);
ALTER TABLE runs ADD COLUMN IF NOT EXISTS secret_hash TEXT NOT NULL DEFAULT '';
ALTER TABLE runs ADD COLUMN IF NOT EXISTS listed_round BIGINT;
CREATE INDEX IF NOT EXISTS runs_pending ON runs(id) WHERE status = 'pending';
CREATE TABLE IF NOT EXISTS rounds(
    run_id BIGINT NOT NULL REFERENCES runs(id), idx INTEGER NOT NULL, mode TEXT NOT NULL, score BIGINT NOT NULL,
    best_trick BIGINT NOT NULL, boosts BIGINT NOT NULL, master BOOLEAN NOT NULL, delay BIGINT NOT NULL,
    end_ms BIGINT NOT NULL, clean BOOLEAN NOT NULL, category TEXT NOT NULL, day TEXT NOT NULL, name TEXT NOT NULL,
    when_ms BIGINT NOT NULL, PRIMARY KEY(run_id, idx));
CREATE INDEX IF NOT EXISTS rounds_board ON rounds(mode, category, score DESC);
)";

struct Query {
    const char* name;
    const char* sql;
};

constexpr std::array queries{
    Query{"begin", "BEGIN"},
    Query{"commit", "COMMIT"},
    Query{"rollback", "ROLLBACK"},
    Query{"add_ticket", "INSERT INTO tickets(id, issued_ms, day) VALUES($1, $2::bigint, $3)"},
    Query{"find_ticket", "SELECT issued_ms, day FROM tickets WHERE id = $1"},
    Query{"add_run",
          "INSERT INTO runs(name, run, claimed_score, ticket_issued_ms, ticket_day, listed_round, arrived_ms, "
          "secret_hash) VALUES($1, $2, $3::bigint, $4::bigint, $5, $6::bigint, $7::bigint, $8) RETURNING id"},
    Query{"claim",
          "UPDATE runs SET lease_token = $1, lease_until = $2::bigint + $3::bigint, attempts = attempts + 1 "
          "WHERE id = (SELECT id FROM runs WHERE status = 'pending' AND lease_until <= $2::bigint "
          "ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) "
          "RETURNING id, run, claimed_score, ticket_issued_ms, ticket_day, arrived_ms, attempts, listed_round"},
    Query{"finish", "UPDATE runs SET status = $1, reason = $2, category = $3, day = $4, end_ms = $5::bigint, "
                    "lease_token = '' WHERE id = $6::bigint AND lease_token = $7 AND status = 'pending' "
                    "RETURNING name, arrived_ms"},
    Query{"add_round", "INSERT INTO rounds(run_id, idx, mode, score, best_trick, boosts, master, delay, end_ms, clean, "
                       "category, day, name, when_ms) VALUES($1::bigint, $2::int, $3, $4::bigint, $5::bigint, "
                       "$6::bigint, $7::boolean, $8::bigint, $9::bigint, $10::boolean, $11, $12, $13, $14::bigint)"},
    Query{"get_run", "SELECT name, run, status, reason, category, day, arrived_ms FROM runs WHERE id = $1::bigint"},
    Query{"get_rounds", "SELECT mode, score, best_trick, boosts, master, delay, end_ms, idx FROM rounds "
                        "WHERE run_id = $1::bigint ORDER BY idx"},
    Query{"board", "SELECT name, score, best_trick, run_id, when_ms, run FROM ("
                   " SELECT r.name, r.score, r.best_trick, r.run_id, r.when_ms, u.run, ROW_NUMBER() OVER ("
                   "  PARTITION BY r.name ORDER BY r.score DESC, r.best_trick DESC, r.when_ms, r.run_id, r.idx) n"
                   " FROM rounds r JOIN runs u ON u.id = r.run_id"
                   " WHERE r.mode = $1 AND r.category = $2 AND ($3::text = '' OR r.day = $3::text)"
                   " AND (NOT $4::boolean OR r.clean) AND r.name <> ''"
                   ") best WHERE n = 1 ORDER BY score DESC, best_trick DESC, when_ms, run_id LIMIT $5::bigint"},
    Query{"rename_run", "UPDATE runs SET name = $1 WHERE id = $2::bigint AND secret_hash = $3 AND secret_hash <> '' "
                        "RETURNING id"},
    Query{"rename_rounds", "UPDATE rounds SET name = $1 WHERE run_id = $2::bigint"},
    Query{"own_run", "SELECT id FROM runs WHERE id = $1::bigint AND secret_hash = $2 AND secret_hash <> '' FOR UPDATE"},
    Query{"drop_rounds", "DELETE FROM rounds WHERE run_id = $1::bigint"},
    Query{"drop_run", "DELETE FROM runs WHERE id = $1::bigint"},
};

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// A parameter as text, or SQL's null.
using Value = std::optional<std::string>;

Value Text(int64_t value) { return std::to_string(value); }
Value Text(const std::optional<int64_t>& value) { return value ? Text(*value) : std::nullopt; }
Value Text(bool value) { return value ? "true" : "false"; }

class PostgresStore final : public Store {
public:
    explicit PostgresStore(const std::string& address) : connection_(PQconnectdb(address.c_str())) {
        if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
            const std::string message = connection_ != nullptr ? PQerrorMessage(connection_) : "out of memory";
            PQfinish(connection_);
            throw StoreError("cannot connect to the board's database: " + Trimmed(message));
        }
        try {
            Result made(PQexec(connection_, (std::string("BEGIN;") + schema + "COMMIT;").c_str()));
            check(made.get(), "making the tables");
            for (const Query& q : queries) {
                Result prepared(PQprepare(connection_, q.name, q.sql, 0, nullptr));
                check(prepared.get(), q.name);
            }
        } catch (...) {
            PQfinish(connection_);
            throw;
        }
    }
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;
    ~PostgresStore() override { PQfinish(connection_); }

    void AddTicket(const Ticket& t) override { run("add_ticket", {t.id, Text(t.issuedMs), t.day}); }

    int64_t Submit(const Submission& s) override {
        Transaction transaction(*this);
        Value issued;
        std::string day;
        if (!s.ticket.empty()) {
            Result found = run("find_ticket", {s.ticket});
            if (PQntuples(found.get()) == 1) {
                issued = PQgetvalue(found.get(), 0, 0);
                day = PQgetvalue(found.get(), 0, 1);
            }
        }
        Result added = run("add_run", {s.name, s.run, Text(s.claimedScore), issued, day, Text(s.round),
                                       Text(s.arrivedMs), s.secretHash});
        const int64_t id = std::stoll(PQgetvalue(added.get(), 0, 0));
        transaction.commit();
        return id;
    }

    std::optional<Job> Claim(int64_t nowMs, int64_t leaseMs, const std::string& leaseToken) override {
        Result claimed = run("claim", {leaseToken, Text(nowMs), Text(leaseMs)});
        if (PQntuples(claimed.get()) != 1) return std::nullopt;
        PGresult* r = claimed.get();
        Job job;
        job.id = std::stoll(PQgetvalue(r, 0, 0));
        job.run = PQgetvalue(r, 0, 1);
        if (!PQgetisnull(r, 0, 2)) job.claimedScore = std::stoll(PQgetvalue(r, 0, 2));
        if (!PQgetisnull(r, 0, 3)) job.ticketIssuedMs = std::stoll(PQgetvalue(r, 0, 3));
        job.ticketDay = PQgetvalue(r, 0, 4);
        job.arrivedMs = std::stoll(PQgetvalue(r, 0, 5));
        job.attempts = std::stoi(PQgetvalue(r, 0, 6));
        if (!PQgetisnull(r, 0, 7)) job.round = std::stoll(PQgetvalue(r, 0, 7));
        job.leaseToken = leaseToken;
        return job;
    }

    bool Finish(const Job& job, const Verdict& v) override {
        Transaction transaction(*this);
        Result finished = run("finish", {StatusName(v.status), v.reason, CategoryName(v.category), v.day, Text(v.endMs),
                                         Text(job.id), job.leaseToken});
        if (PQntuples(finished.get()) != 1) return false;
        const std::string name = PQgetvalue(finished.get(), 0, 0);
        const std::string arrived = PQgetvalue(finished.get(), 0, 1);
        if (v.status == RunStatus::verified) {
            for (const Round& r : v.rounds) {
                const bool clean = r.boosts == 0 && !r.master && r.delay == 0;
                run("add_round", {Text(job.id), Text(r.index), r.mode, Text(r.score), Text(r.bestTrick), Text(r.boosts),
                                  Text(r.master), Text(r.delay), Text(r.endMs), Text(clean), CategoryName(v.category),
                                  v.day, name, arrived});
            }
        }
        transaction.commit();
        return true;
    }

    // Parameters bound apart from the prepared queries above: retries are rare.
    bool Postpone(const Job& job, int64_t notBeforeMs) override {
        const std::string notBefore = std::to_string(notBeforeMs);
        const std::string id = std::to_string(job.id);
        const char* const values[] = {notBefore.c_str(), id.c_str(), job.leaseToken.c_str()};
        Result postponed(
            PQexecParams(connection_,
                         "UPDATE runs SET lease_token = '', lease_until = $1::bigint WHERE id = $2::bigint "
                         "AND lease_token = $3 AND status = 'pending' RETURNING id",
                         3, nullptr, values, nullptr, nullptr, 0));
        check(postponed.get(), "postponing a run");
        return PQntuples(postponed.get()) == 1;
    }

    std::optional<RunView> Run(int64_t id) override {
        Result got = run("get_run", {Text(id)});
        if (PQntuples(got.get()) != 1) return std::nullopt;
        PGresult* r = got.get();
        RunView view;
        view.id = id;
        view.name = PQgetvalue(r, 0, 0);
        view.run = PQgetvalue(r, 0, 1);
        const std::string status = PQgetvalue(r, 0, 2);
        view.status = status == "verified"  ? RunStatus::verified
                      : status == "refused" ? RunStatus::refused
                                            : RunStatus::pending;
        view.reason = PQgetvalue(r, 0, 3);
        view.category = std::string(PQgetvalue(r, 0, 4)) == "live" ? Category::live : Category::open;
        view.day = PQgetvalue(r, 0, 5);
        view.arrivedMs = std::stoll(PQgetvalue(r, 0, 6));
        Result rounds = run("get_rounds", {Text(id)});
        for (int row = 0; row < PQntuples(rounds.get()); ++row) {
            PGresult* o = rounds.get();
            view.rounds.push_back({PQgetvalue(o, row, 0), std::stoll(PQgetvalue(o, row, 1)),
                                   std::stoll(PQgetvalue(o, row, 2)), std::stoll(PQgetvalue(o, row, 3)),
                                   PQgetvalue(o, row, 4)[0] == 't', std::stoll(PQgetvalue(o, row, 5)),
                                   std::stoll(PQgetvalue(o, row, 6)), std::stoll(PQgetvalue(o, row, 7))});
        }
        return view;
    }

    std::vector<BoardEntry> Board(const BoardQuery& q) override {
        Result board = run(
            "board", {q.mode, CategoryName(q.category), q.day, Text(q.cleanOnly), Text(static_cast<int64_t>(q.limit))});
        std::vector<BoardEntry> entries;
        PGresult* r = board.get();
        for (int row = 0; row < PQntuples(r); ++row) {
            entries.push_back({row + 1, PQgetvalue(r, row, 0), std::stoll(PQgetvalue(r, row, 1)),
                               std::stoll(PQgetvalue(r, row, 2)), std::stoll(PQgetvalue(r, row, 3)),
                               PQgetvalue(r, row, 5), std::stoll(PQgetvalue(r, row, 4))});
        }
        return entries;
    }

    bool Rename(int64_t id, const std::string& secretHash, const std::string& name) override {
        Transaction transaction(*this);
        Result renamed = run("rename_run", {name, Text(id), secretHash});
        if (PQntuples(renamed.get()) != 1) return false;
        run("rename_rounds", {name, Text(id)});
        transaction.commit();
        return true;
    }

    bool Discard(int64_t id, const std::string& secretHash) override {
        Transaction transaction(*this);
        Result owned = run("own_run", {Text(id), secretHash});
        if (PQntuples(owned.get()) != 1) return false;
        run("drop_rounds", {Text(id)});
        run("drop_run", {Text(id)});
        transaction.commit();
        return true;
    }

private:
    class Transaction {
    public:
        explicit Transaction(PostgresStore& store) : store_(store) { store_.run("begin", {}); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction() {
            if (!done_) {
                try {
                    store_.run("rollback", {});
                } catch (const StoreError&) { // the connection is gone: nothing was kept
                }
            }
        }
        void commit() {
            store_.run("commit", {});
            done_ = true;
        }

    private:
        PostgresStore& store_;
        bool done_ = false;
    };

    static std::string Trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    void check(PGresult* result, const std::string& what) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            throw StoreError("PostgreSQL, " + what + ": " + Trimmed(PQerrorMessage(connection_)));
        }
    }

    Result run(const char* name, const std::vector<Value>& values) {
        std::vector<const char*> pointers;
        pointers.reserve(values.size());
        for (const Value& v : values) pointers.push_back(v ? v->c_str() : nullptr);
        Result result(
            PQexecPrepared(connection_, name, static_cast<int>(pointers.size()), pointers.data(), nullptr, nullptr, 0));
        check(result.get(), name);
        return result;
    }

    PGconn* connection_;
};

} // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& address) {
    return std::make_unique<PostgresStore>(address);
}
