// The shared store: PostgreSQL through libpq, for front ends and workers on
// any number of machines. A claim takes the oldest free pending run with
// FOR UPDATE SKIP LOCKED, so workers never wait on each other's rows; a
// name, a ticket and a ride are each taken under their row's lock.
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/random_text.h"
#include "board/store.h"

namespace {

// The same tables as the SQLite store's (see there).
const char* const schema = R"(
CREATE TABLE board_meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE game_tickets(
    id TEXT PRIMARY KEY, issued_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL, clock BIGINT NOT NULL,
    day TEXT NOT NULL, run_head TEXT NOT NULL DEFAULT '');
CREATE INDEX game_tickets_expiry ON game_tickets(expires_ms);
CREATE TABLE round_tickets(
    id TEXT PRIMARY KEY, game TEXT NOT NULL, issued_ms BIGINT NOT NULL, expires_ms BIGINT NOT NULL,
    used BOOLEAN NOT NULL DEFAULT FALSE);
CREATE INDEX round_tickets_expiry ON round_tickets(expires_ms);
CREATE TABLE names(skeleton TEXT PRIMARY KEY, player_hash TEXT NOT NULL);
CREATE TABLE runs(
    seq BIGSERIAL PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL, skeleton TEXT NOT NULL,
    run TEXT NOT NULL, run_end_ms BIGINT NOT NULL, claimed_score BIGINT, round BIGINT NOT NULL,
    arrived_ms BIGINT NOT NULL, game_state TEXT NOT NULL, game_clock BIGINT NOT NULL, game_day TEXT NOT NULL,
    round_state TEXT NOT NULL, round_issued_ms BIGINT NOT NULL, secret_hash TEXT NOT NULL, player_hash TEXT NOT NULL,
    status TEXT NOT NULL DEFAULT 'pending', reason TEXT NOT NULL DEFAULT '', category TEXT,
    open_reason TEXT NOT NULL DEFAULT '', day TEXT NOT NULL DEFAULT '', end_ms BIGINT NOT NULL DEFAULT 0,
    listed BIGINT, lease_token TEXT NOT NULL DEFAULT '', lease_until BIGINT NOT NULL DEFAULT 0,
    attempts INTEGER NOT NULL DEFAULT 0);
CREATE INDEX runs_pending ON runs(seq) WHERE status = 'pending';
CREATE TABLE rounds(
    run_seq BIGINT NOT NULL, idx BIGINT NOT NULL, mode TEXT NOT NULL, score BIGINT NOT NULL,
    best_trick BIGINT NOT NULL, boosts BIGINT NOT NULL, master BOOLEAN NOT NULL, delay BIGINT NOT NULL,
    start_us BIGINT NOT NULL, end_us BIGINT NOT NULL, ending TEXT NOT NULL, reached_us BIGINT NOT NULL,
    ride TEXT NOT NULL, PRIMARY KEY(run_seq, idx));
CREATE TABLE rides(ride TEXT PRIMARY KEY, player_hash TEXT NOT NULL);
CREATE TABLE entries(
    run_seq BIGINT PRIMARY KEY, run_id TEXT NOT NULL, mode TEXT NOT NULL, category TEXT NOT NULL, day TEXT NOT NULL,
    clean BOOLEAN NOT NULL, score BIGINT NOT NULL, best_trick BIGINT NOT NULL, reached_us BIGINT NOT NULL,
    when_ms BIGINT NOT NULL, name TEXT NOT NULL, skeleton TEXT NOT NULL);
CREATE INDEX entries_name ON entries(skeleton, mode, category);
CREATE INDEX entries_run ON entries(run_id);
CREATE TABLE best(
    board TEXT NOT NULL, skeleton TEXT NOT NULL, run_seq BIGINT NOT NULL, run_id TEXT NOT NULL, name TEXT NOT NULL,
    score BIGINT NOT NULL, best_trick BIGINT NOT NULL, reached_us BIGINT NOT NULL, category TEXT NOT NULL,
    when_ms BIGINT NOT NULL, PRIMARY KEY(board, skeleton));
CREATE INDEX best_rank ON best(board, score DESC, reached_us, run_seq);
)";

struct Query {
    const char* name;
    const char* sql;
};

constexpr std::array queries{
    Query{"begin", "BEGIN"},
    Query{"commit", "COMMIT"},
    Query{"rollback", "ROLLBACK"},
    Query{"drop_old_game_tickets", "DELETE FROM game_tickets WHERE expires_ms <= $1::bigint"},
    Query{"drop_old_round_tickets", "DELETE FROM round_tickets WHERE expires_ms <= $1::bigint"},
    Query{"add_game_ticket", "INSERT INTO game_tickets(id, issued_ms, expires_ms, clock, day) "
                             "VALUES($1, $2::bigint, $3::bigint, $4::bigint, $5)"},
    Query{"find_game_ticket",
          "SELECT clock, day, run_head FROM game_tickets WHERE id = $1 AND expires_ms > $2::bigint FOR UPDATE"},
    Query{"bind_game_ticket", "UPDATE game_tickets SET run_head = $1 WHERE id = $2"},
    Query{"add_round_ticket",
          "INSERT INTO round_tickets(id, game, issued_ms, expires_ms) VALUES($1, $2, $3::bigint, $4::bigint)"},
    Query{"find_round_ticket",
          "SELECT game, used, issued_ms FROM round_tickets WHERE id = $1 AND expires_ms > $2::bigint FOR UPDATE"},
    Query{"use_round_ticket", "UPDATE round_tickets SET used = TRUE WHERE id = $1"},
    // Inserting first takes the name, or waits on the one who is taking it.
    Query{"take_name", "INSERT INTO names(skeleton, player_hash) VALUES($1, $2) ON CONFLICT (skeleton) DO NOTHING"},
    Query{"name_owner", "SELECT player_hash FROM names WHERE skeleton = $1"},
    Query{"add_run",
          "INSERT INTO runs(id, name, skeleton, run, run_end_ms, claimed_score, round, arrived_ms, game_state, "
          "game_clock, game_day, round_state, round_issued_ms, secret_hash, player_hash) VALUES($1, $2, $3, $4, "
          "$5::bigint, $6::bigint, $7::bigint, $8::bigint, $9, $10::bigint, $11, $12, $13::bigint, $14, $15)"},
    Query{"claim",
          "UPDATE runs SET lease_token = $1, lease_until = $2::bigint + $3::bigint, attempts = attempts + 1 "
          "WHERE seq = (SELECT seq FROM runs WHERE status = 'pending' AND lease_until <= $2::bigint "
          "ORDER BY seq LIMIT 1 FOR UPDATE SKIP LOCKED) "
          "RETURNING seq, run, run_end_ms, claimed_score, round, arrived_ms, game_state, game_clock, game_day, "
          "round_state, round_issued_ms, attempts"},
    Query{"finish", "UPDATE runs SET status = $1, reason = $2, category = $3, open_reason = $4, day = $5, "
                    "end_ms = $6::bigint, listed = $7::bigint, lease_token = '' "
                    "WHERE seq = $8::bigint AND lease_token = $9 AND status = 'pending' "
                    "RETURNING id, name, skeleton, arrived_ms, player_hash"},
    Query{"add_round", "INSERT INTO rounds(run_seq, idx, mode, score, best_trick, boosts, master, delay, start_us, "
                       "end_us, ending, reached_us, ride) VALUES($1::bigint, $2::bigint, $3, $4::bigint, $5::bigint, "
                       "$6::bigint, $7::boolean, $8::bigint, $9::bigint, $10::bigint, $11, $12::bigint, $13)"},
    Query{"take_ride", "INSERT INTO rides(ride, player_hash) VALUES($1, $2) ON CONFLICT (ride) DO NOTHING"},
    Query{"ride_owner", "SELECT player_hash FROM rides WHERE ride = $1"},
    Query{"refuse_copy", "UPDATE runs SET status = 'refused', reason = $1, category = NULL, open_reason = '', "
                         "listed = NULL WHERE seq = $2::bigint"},
    Query{"add_entry",
          "INSERT INTO entries(run_seq, run_id, mode, category, day, clean, score, best_trick, reached_us, "
          "when_ms, name, skeleton) VALUES($1::bigint, $2, $3, $4, $5, $6::boolean, $7::bigint, "
          "$8::bigint, $9::bigint, $10::bigint, $11, $12)"},
    Query{"drop_best", "DELETE FROM best WHERE board = $1 AND skeleton = $2"},
    Query{"add_best", "INSERT INTO best(board, skeleton, run_seq, run_id, name, score, best_trick, reached_us, "
                      "category, when_ms) SELECT $1, skeleton, run_seq, run_id, name, score, best_trick, reached_us, "
                      "category, when_ms FROM entries WHERE skeleton = $2 AND mode = $3 AND category = $4 "
                      "AND ($5::text = '' OR day = $5::text) AND (NOT $6::boolean OR clean) "
                      "ORDER BY score DESC, reached_us, run_seq LIMIT 1"},
    Query{"get_run", "SELECT seq, name, run, secret_hash, player_hash, status, reason, category, open_reason, day, "
                     "arrived_ms, listed FROM runs WHERE id = $1"},
    Query{"get_rounds", "SELECT idx, mode, score, best_trick, boosts, master, delay, start_us, end_us, ending, "
                        "reached_us, ride FROM rounds WHERE run_seq = $1::bigint ORDER BY idx"},
    Query{"board", "SELECT run_id, name, score, best_trick, reached_us, category, when_ms FROM best "
                   "WHERE board = $1 ORDER BY score DESC, reached_us, run_seq LIMIT $2::bigint"},
    Query{"entry_of_run", "SELECT run_seq, mode, category, day, clean, score, reached_us, skeleton FROM entries "
                          "WHERE run_id = $1"},
    // Three ranges of the ranking's index, less the name's own best.
    Query{"ahead", "SELECT (SELECT COUNT(*) FROM best WHERE board = $1 AND score > $3::bigint) + "
                   "(SELECT COUNT(*) FROM best WHERE board = $1 AND score = $3::bigint AND reached_us < $4::bigint) + "
                   "(SELECT COUNT(*) FROM best WHERE board = $1 AND score = $3::bigint AND reached_us = $4::bigint "
                   "AND run_seq < $5::bigint) - (SELECT COUNT(*) FROM best WHERE board = $1 AND skeleton = $2 AND "
                   "(score > $3::bigint OR (score = $3::bigint AND (reached_us < $4::bigint OR "
                   "(reached_us = $4::bigint AND run_seq < $5::bigint)))))"},
    Query{"own_run", "SELECT r.seq, r.player_hash, r.skeleton, e.mode, e.category, e.day FROM runs r "
                     "LEFT JOIN entries e ON e.run_seq = r.seq WHERE r.id = $1 AND r.secret_hash = $2 FOR UPDATE OF r"},
    Query{"rename_run", "UPDATE runs SET name = $1, skeleton = $2 WHERE seq = $3::bigint"},
    Query{"rename_entry", "UPDATE entries SET name = $1, skeleton = $2 WHERE run_seq = $3::bigint"},
    Query{"drop_entry", "DELETE FROM entries WHERE run_seq = $1::bigint"},
    Query{"drop_rounds", "DELETE FROM rounds WHERE run_seq = $1::bigint"},
    Query{"drop_run", "DELETE FROM runs WHERE seq = $1::bigint"},
    // The name's best rounds are worked out again under its lock.
    Query{"lock_name", "SELECT pg_advisory_xact_lock(hashtext($1))"},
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

RunStatus StatusOf(const std::string& text) {
    return text == "verified" ? RunStatus::verified : text == "refused" ? RunStatus::refused : RunStatus::pending;
}

class PostgresStore final : public Store {
public:
    explicit PostgresStore(const std::string& address) : connection_(PQconnectdb(address.c_str())) {
        if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
            const std::string message = connection_ != nullptr ? PQerrorMessage(connection_) : "out of memory";
            PQfinish(connection_);
            throw StoreError("cannot connect to the board's database: " + Trimmed(message));
        }
        try {
            makeOrCheckSchema();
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

    std::string DaySecret() override { return daySecret_; }

    void AddGameTicket(const GameTicket& t, int64_t nowMs) override {
        Transaction transaction(*this);
        run("drop_old_game_tickets", {Text(nowMs)});
        run("drop_old_round_tickets", {Text(nowMs)});
        run("add_game_ticket", {t.id, Text(t.issuedMs), Text(t.expiresMs), Text(t.clock), t.day});
        transaction.commit();
    }

    bool AddRoundTicket(const RoundTicket& t, int64_t nowMs) override {
        Transaction transaction(*this);
        if (PQntuples(run("find_game_ticket", {t.game, Text(nowMs)}).get()) != 1) return false;
        run("add_round_ticket", {t.id, t.game, Text(t.issuedMs), Text(t.expiresMs)});
        transaction.commit();
        return true;
    }

    SubmitResult Submit(const Submission& s) override {
        Transaction transaction(*this);
        if (!s.skeleton.empty() && !takeName(s.skeleton, s.playerHash)) return SubmitResult::nameTaken;
        TicketState game = TicketState::none;
        int64_t clock = 0;
        std::string day;
        if (!s.gameTicket.empty()) {
            Result found = run("find_game_ticket", {s.gameTicket, Text(s.arrivedMs)});
            game = TicketState::unknown;
            if (PQntuples(found.get()) == 1) {
                clock = std::stoll(PQgetvalue(found.get(), 0, 0));
                day = PQgetvalue(found.get(), 0, 1);
                const std::string head = PQgetvalue(found.get(), 0, 2);
                game = head.empty() || head == s.runHead ? TicketState::valid : TicketState::otherGame;
                if (head.empty()) run("bind_game_ticket", {s.runHead, s.gameTicket});
            }
        }
        TicketState round = TicketState::none;
        int64_t issued = 0;
        if (!s.roundTicket.empty()) {
            Result found = run("find_round_ticket", {s.roundTicket, Text(s.arrivedMs)});
            round = TicketState::unknown;
            if (PQntuples(found.get()) == 1) {
                const bool ofThisGame = PQgetvalue(found.get(), 0, 0) == s.gameTicket && game == TicketState::valid;
                const bool used = PQgetvalue(found.get(), 0, 1)[0] == 't';
                issued = std::stoll(PQgetvalue(found.get(), 0, 2));
                round = !ofThisGame ? TicketState::otherGame : used ? TicketState::used : TicketState::valid;
            }
            if (round == TicketState::valid) run("use_round_ticket", {s.roundTicket});
        }
        run("add_run", {s.id, s.name, s.skeleton, s.run, Text(s.runEndMs), Text(s.claimedScore), Text(s.round),
                        Text(s.arrivedMs), TicketStateName(game), Text(clock), day, TicketStateName(round),
                        Text(issued), s.secretHash, s.playerHash});
        transaction.commit();
        return SubmitResult::accepted;
    }

    std::optional<Job> Claim(int64_t nowMs, int64_t leaseMs, const std::string& leaseToken) override {
        Result claimed = run("claim", {leaseToken, Text(nowMs), Text(leaseMs)});
        if (PQntuples(claimed.get()) != 1) return std::nullopt;
        PGresult* r = claimed.get();
        Job job;
        job.id = std::stoll(PQgetvalue(r, 0, 0));
        job.run = PQgetvalue(r, 0, 1);
        job.runEndMs = std::stoll(PQgetvalue(r, 0, 2));
        if (!PQgetisnull(r, 0, 3)) job.claimedScore = std::stoll(PQgetvalue(r, 0, 3));
        job.round = std::stoll(PQgetvalue(r, 0, 4));
        job.arrivedMs = std::stoll(PQgetvalue(r, 0, 5));
        job.game = TicketStateOf(PQgetvalue(r, 0, 6));
        job.gameClock = std::stoll(PQgetvalue(r, 0, 7));
        job.gameDay = PQgetvalue(r, 0, 8);
        job.roundTicket = TicketStateOf(PQgetvalue(r, 0, 9));
        job.roundIssuedMs = std::stoll(PQgetvalue(r, 0, 10));
        job.attempts = std::stoi(PQgetvalue(r, 0, 11));
        job.leaseToken = leaseToken;
        return job;
    }

    bool Finish(const Job& job, const Verdict& v) override {
        Transaction transaction(*this);
        const Value category = v.category ? Value(CategoryName(*v.category)) : std::nullopt;
        Result finished = run("finish", {StatusName(v.status), v.reason, category, v.openReason, v.day, Text(v.endMs),
                                         Text(v.listed), Text(job.id), job.leaseToken});
        if (PQntuples(finished.get()) != 1) return false;
        for (const Round& r : v.rounds) {
            run("add_round",
                {Text(job.id), Text(r.index), r.mode, Text(r.score), Text(r.bestTrick), Text(r.boosts), Text(r.master),
                 Text(r.delay), Text(r.startUs), Text(r.endUs), r.ending, Text(r.reachedUs), r.ride});
        }
        if (v.status == RunStatus::verified && v.listed && v.category) {
            PGresult* info = finished.get();
            list(job.id, v, PQgetvalue(info, 0, 0), PQgetvalue(info, 0, 1), PQgetvalue(info, 0, 2),
                 PQgetvalue(info, 0, 3), PQgetvalue(info, 0, 4));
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
                         "UPDATE runs SET lease_token = '', lease_until = $1::bigint WHERE seq = $2::bigint "
                         "AND lease_token = $3 AND status = 'pending' RETURNING seq",
                         3, nullptr, values, nullptr, nullptr, 0));
        check(postponed.get(), "postponing a run");
        return PQntuples(postponed.get()) == 1;
    }

    std::optional<RunView> Run(const std::string& id) override {
        Result got = run("get_run", {id});
        if (PQntuples(got.get()) != 1) return std::nullopt;
        PGresult* r = got.get();
        RunView view;
        const std::string seq = PQgetvalue(r, 0, 0);
        view.id = id;
        view.name = PQgetvalue(r, 0, 1);
        view.run = PQgetvalue(r, 0, 2);
        view.secretHash = PQgetvalue(r, 0, 3);
        view.playerHash = PQgetvalue(r, 0, 4);
        view.status = StatusOf(PQgetvalue(r, 0, 5));
        view.reason = PQgetvalue(r, 0, 6);
        if (!PQgetisnull(r, 0, 7)) {
            view.category = std::string(PQgetvalue(r, 0, 7)) == "live" ? Category::live : Category::open;
        }
        view.openReason = PQgetvalue(r, 0, 8);
        view.day = PQgetvalue(r, 0, 9);
        view.arrivedMs = std::stoll(PQgetvalue(r, 0, 10));
        if (!PQgetisnull(r, 0, 11)) view.listed = std::stoll(PQgetvalue(r, 0, 11));
        Result rounds = run("get_rounds", {seq});
        PGresult* o = rounds.get();
        for (int row = 0; row < PQntuples(o); ++row) {
            view.rounds.push_back({std::stoll(PQgetvalue(o, row, 0)), PQgetvalue(o, row, 1),
                                   std::stoll(PQgetvalue(o, row, 2)), std::stoll(PQgetvalue(o, row, 3)),
                                   std::stoll(PQgetvalue(o, row, 4)), PQgetvalue(o, row, 5)[0] == 't',
                                   std::stoll(PQgetvalue(o, row, 6)), std::stoll(PQgetvalue(o, row, 7)),
                                   std::stoll(PQgetvalue(o, row, 8)), PQgetvalue(o, row, 9),
                                   std::stoll(PQgetvalue(o, row, 10)), PQgetvalue(o, row, 11)});
        }
        return view;
    }

    std::vector<BoardEntry> Board(const BoardQuery& q) override {
        Result board = run("board", {BoardKeyOf(q), Text(static_cast<int64_t>(q.limit))});
        std::vector<BoardEntry> entries;
        PGresult* r = board.get();
        for (int row = 0; row < PQntuples(r); ++row) {
            BoardEntry e;
            e.rank = row + 1;
            e.id = PQgetvalue(r, row, 0);
            e.name = PQgetvalue(r, row, 1);
            e.score = std::stoll(PQgetvalue(r, row, 2));
            e.bestTrick = std::stoll(PQgetvalue(r, row, 3));
            e.reachedUs = std::stoll(PQgetvalue(r, row, 4));
            e.category = std::string(PQgetvalue(r, row, 5)) == "live" ? Category::live : Category::open;
            e.whenMs = std::stoll(PQgetvalue(r, row, 6));
            entries.push_back(std::move(e));
        }
        return entries;
    }

    std::optional<Place> PlaceOf(const std::string& id) override {
        Result entry = run("entry_of_run", {id});
        if (PQntuples(entry.get()) != 1) return std::nullopt;
        PGresult* e = entry.get();
        const std::string seq = PQgetvalue(e, 0, 0);
        BoardQuery q;
        q.mode = PQgetvalue(e, 0, 1);
        q.category = std::string(PQgetvalue(e, 0, 2)) == "live" ? Category::live : Category::open;
        const std::string day = PQgetvalue(e, 0, 3);
        q.cleanOnly = PQgetvalue(e, 0, 4)[0] == 't';
        const std::string score = PQgetvalue(e, 0, 5);
        const std::string reached = PQgetvalue(e, 0, 6);
        const std::string skeleton = PQgetvalue(e, 0, 7);
        if (skeleton.empty()) return std::nullopt;
        auto rank = [&](const BoardQuery& on) {
            Result ahead = run("ahead", {BoardKeyOf(on), skeleton, score, reached, seq});
            return std::stoll(PQgetvalue(ahead.get(), 0, 0)) + 1;
        };
        Place place;
        place.all = rank(q);
        if (!day.empty()) {
            q.day = day;
            place.day = rank(q);
        }
        return place;
    }

    OwnResult Rename(const std::string& id, const std::string& secretHash, const std::string& playerHash,
                     const std::string& name, const std::string& skeleton) override {
        Transaction transaction(*this);
        const std::optional<Owned> owned = own(id, secretHash);
        if (!owned) return OwnResult::noSuchRun;
        if (owned->player != playerHash) return OwnResult::notThePlayers;
        if (!takeName(skeleton, playerHash)) return OwnResult::nameTaken;
        run("rename_run", {name, skeleton, owned->seq});
        run("rename_entry", {name, skeleton, owned->seq});
        if (owned->listed) {
            // Both names' locks in one order, so that two renames the other
            // way round do not wait on each other.
            for (const std::string& s : {std::min(owned->skeleton, skeleton), std::max(owned->skeleton, skeleton)}) {
                if (!s.empty()) run("lock_name", {s});
            }
            refreshBest(owned->skeleton, *owned);
            refreshBest(skeleton, *owned);
        }
        transaction.commit();
        return OwnResult::done;
    }

    OwnResult Discard(const std::string& id, const std::string& secretHash, const std::string& playerHash) override {
        Transaction transaction(*this);
        const std::optional<Owned> owned = own(id, secretHash);
        if (!owned) return OwnResult::noSuchRun;
        if (owned->player != playerHash) return OwnResult::notThePlayers;
        run("drop_entry", {owned->seq});
        run("drop_rounds", {owned->seq});
        run("drop_run", {owned->seq});
        if (owned->listed) refreshBest(owned->skeleton, *owned);
        transaction.commit();
        return OwnResult::done;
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

    struct Owned {
        std::string seq;
        std::string player;
        std::string skeleton;
        bool listed = false;
        std::string mode;
        Category category = Category::open;
        std::string day;
    };

    std::optional<Owned> own(const std::string& id, const std::string& secretHash) {
        Result got = run("own_run", {id, secretHash});
        if (PQntuples(got.get()) != 1) return std::nullopt;
        PGresult* r = got.get();
        Owned o;
        o.seq = PQgetvalue(r, 0, 0);
        o.player = PQgetvalue(r, 0, 1);
        o.skeleton = PQgetvalue(r, 0, 2);
        o.listed = !PQgetisnull(r, 0, 3);
        o.mode = PQgetvalue(r, 0, 3);
        o.category = std::string(PQgetvalue(r, 0, 4)) == "live" ? Category::live : Category::open;
        o.day = PQgetvalue(r, 0, 5);
        return o;
    }

    bool takeName(const std::string& skeleton, const std::string& playerHash) {
        run("take_name", {skeleton, playerHash});
        Result owner = run("name_owner", {skeleton});
        return PQntuples(owner.get()) == 1 && PQgetvalue(owner.get(), 0, 0) == playerHash;
    }

    void list(int64_t seq, const Verdict& v, const std::string& id, const std::string& name,
              const std::string& skeleton, const std::string& arrived, const std::string& player) {
        const Round& r = v.rounds.at(static_cast<size_t>(*v.listed));
        if (PQcmdTuples(run("take_ride", {r.ride, player}).get()) != std::string("1")) {
            Result owner = run("ride_owner", {r.ride});
            const bool same = PQntuples(owner.get()) == 1 && PQgetvalue(owner.get(), 0, 0) == player;
            run("refuse_copy", {same ? sentBeforeReason : copyReason, Text(seq)});
            return;
        }
        run("add_entry", {Text(seq), id, r.mode, CategoryName(*v.category), v.day, Text(r.clean()), Text(r.score),
                          Text(r.bestTrick), Text(r.reachedUs), arrived, name, skeleton});
        if (!skeleton.empty())
            refreshBest(skeleton, {std::to_string(seq), player, skeleton, true, r.mode, *v.category, v.day});
    }

    void refreshBest(const std::string& skeleton, const Owned& at) {
        if (skeleton.empty()) return;
        run("lock_name", {skeleton});
        for (const BoardScope& scope : BoardScopesOf(at.mode, at.category, at.day)) {
            run("drop_best", {scope.key, skeleton});
            run("add_best",
                {scope.key, skeleton, at.mode, CategoryName(at.category), scope.day, Text(scope.cleanOnly)});
        }
    }

    // Under an advisory lock, so that two boards opening a new database do
    // not both make its tables.
    void makeOrCheckSchema() {
        auto exec = [&](const std::string& sql, const char* what) {
            Result r(PQexec(connection_, sql.c_str()));
            check(r.get(), what);
            return r;
        };
        exec("BEGIN; SET LOCAL client_min_messages = warning; SELECT pg_advisory_xact_lock(7326151)", "locking");
        try {
            Result meta = exec("SELECT to_regclass('board_meta') IS NOT NULL, "
                               "(SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema())",
                               "reading the tables");
            const bool hasMeta = PQgetvalue(meta.get(), 0, 0)[0] == 't';
            const bool empty = std::string(PQgetvalue(meta.get(), 0, 1)) == "0";
            if (!hasMeta && !empty) {
                throw StoreError("the board's database was made by an earlier board, whose runs this one cannot "
                                 "take: give it a new database");
            }
            if (!hasMeta) {
                exec(schema, "making the tables");
                exec("INSERT INTO board_meta(key, value) VALUES('schema', '" + std::to_string(storeSchema) +
                         "'), ('day_secret', '" + RandomHex(32) + "')",
                     "making the tables");
            }
            Result values = exec("SELECT key, value FROM board_meta", "reading the schema");
            std::string version;
            for (int row = 0; row < PQntuples(values.get()); ++row) {
                const std::string key = PQgetvalue(values.get(), row, 0);
                if (key == "schema") version = PQgetvalue(values.get(), row, 1);
                if (key == "day_secret") daySecret_ = PQgetvalue(values.get(), row, 1);
            }
            if (version != std::to_string(storeSchema)) {
                throw StoreError("the board's database has schema " + version + "; this board keeps schema " +
                                 std::to_string(storeSchema) + ": give it a new database");
            }
            exec("COMMIT", "making the tables");
        } catch (...) {
            PQclear(PQexec(connection_, "ROLLBACK"));
            throw;
        }
    }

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
    std::string daySecret_;
};

} // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& address) {
    return std::make_unique<PostgresStore>(address);
}
