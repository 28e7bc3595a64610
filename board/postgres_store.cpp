// The shared store: PostgreSQL through libpq, for front ends and workers on
// any number of machines. A claim takes the free pending run first in fair
// order with FOR UPDATE SKIP LOCKED, so workers never wait on each other's
// rows; a name, a ticket and a ride are each taken under their row's lock.
// A lost connection is made again on the next use, with a backoff.
#include <libpq-fe.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "board/random_text.h"
#include "board/store.h"
#include "board/store_sql.h"

namespace {

// name is what the statement is prepared under on the server, what run() asks for and what an
// error message cites, so it must be unique across both tables below.
struct Query {
    const char* name;
    const char* sql;
};

// PostgreSQL's own statements: a plain BEGIN (rows are locked as they are
// taken), and advisory locks where no row is there to lock yet.
constexpr std::array queries{
    Query{"begin", "BEGIN"},
    // The name's best rounds are worked out again under its lock.
    Query{"lock_name", "SELECT pg_advisory_xact_lock(hashtext($1))"},
    // One address's runs take their fair-queueing keys one after another.
    Query{"lock_address", "SELECT pg_advisory_xact_lock(hashtext('address:' || $1))"},
};

// The statements both stores share (store_sql.h), prepared under these names.
constexpr std::array shared{
    Query{"commit", store_sql::commit},
    Query{"rollback", store_sql::rollback},
    Query{"drop_old_game_tickets", store_sql::dropOldGameTickets},
    Query{"drop_old_round_tickets", store_sql::dropOldRoundTickets},
    Query{"add_game_ticket", store_sql::addGameTicket},
    Query{"find_game_ticket", store_sql::findGameTicket},
    Query{"bind_game_ticket", store_sql::bindGameTicket},
    Query{"add_round_ticket", store_sql::addRoundTicket},
    Query{"find_round_ticket", store_sql::findRoundTicket},
    Query{"use_round_ticket", store_sql::useRoundTicket},
    Query{"take_name", store_sql::takeName},
    Query{"name_owner", store_sql::nameOwner},
    Query{"is_banned", store_sql::isBanned},
    Query{"add_run", store_sql::addRun},
    Query{"last_fair_at", store_sql::lastFairAt},
    Query{"claim", store_sql::claim},
    Query{"finish", store_sql::finish},
    Query{"postpone", store_sql::postpone},
    Query{"renew_lease", store_sql::renewLease},
    Query{"release_leases", store_sql::releaseLeases},
    Query{"add_round", store_sql::addRound},
    Query{"take_ride", store_sql::takeRide},
    Query{"ride_owner", store_sql::rideOwner},
    Query{"refuse_copy", store_sql::refuseCopy},
    Query{"add_entry", store_sql::addEntry},
    Query{"drop_best", store_sql::dropBest},
    Query{"drop_best_of_name", store_sql::dropBestOfName},
    Query{"add_best", store_sql::addBest},
    Query{"get_run", store_sql::getRun},
    Query{"get_rounds", store_sql::getRounds},
    Query{"board", store_sql::board},
    Query{"entry_of_run", store_sql::entryOfRun},
    Query{"ahead", store_sql::ahead},
    Query{"own_run", store_sql::ownRun},
    Query{"find_run", store_sql::findRun},
    Query{"rename_run", store_sql::renameRun},
    Query{"rename_entry", store_sql::renameEntry},
    Query{"drop_entry", store_sql::dropEntry},
    Query{"drop_rounds", store_sql::dropRounds},
    Query{"drop_run", store_sql::dropRun},
    Query{"hide_run", store_sql::hideRun},
    Query{"hide_entry", store_sql::hideEntry},
    Query{"ban", store_sql::ban},
    Query{"healthy", store_sql::healthy},
    Query{"queue_counts", store_sql::queueCounts},
    Query{"pending", store_sql::pending},
};

// Frees a result on each way out, exceptions included. The pointers PQgetvalue gives point into
// the result, so its Result must outlive them; values needed longer are copied into a std::string.
struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// A parameter as text, or SQL's null.
using Value = std::optional<std::string>;

Value Text(int64_t value) { return std::to_string(value); }
Value Text(const std::optional<int64_t>& value) { return value ? Text(*value) : std::nullopt; }
// A string literal handed to Text would pick this overload and be sent as "true", since a pointer
// converts to bool; strings therefore go into the parameter list as they are.
Value Text(bool value) { return value ? "true" : "false"; }

Category CategoryOf(const std::string& text) { return text == "live" ? Category::live : Category::open; }

// A text that is neither "verified" nor "refused" reads as pending, an unknown one included.
RunStatus StatusOf(const std::string& text) {
    return text == "verified" ? RunStatus::verified : text == "refused" ? RunStatus::refused : RunStatus::pending;
}

// One connection without a mutex, so two threads must not be in one object at once. The operations
// that query the database wrap their work in attempt(), which reconnects and may run the work a
// second time; inside, run() sends prepared statements by name, and Transaction groups those that
// must be kept together.
class PostgresStore final : public Store {
public:
    // migrate() comes before prepare(), because the server checks a statement against the existing
    // tables when it is prepared. A destructor does not run for an object whose constructor threw,
    // so the connection is closed here; connect() closes its own when it fails.
    explicit PostgresStore(const std::string& address) : address_(address) {
        connect();
        try {
            migrate();
            prepare();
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
        return attempt([&]() -> void {
            // The two drop_old statements share the new ticket's transaction, so a failure to add
            // it undoes them as well.
            Transaction transaction(*this);
            run("drop_old_game_tickets", {Text(nowMs)});
            run("drop_old_round_tickets", {Text(nowMs)});
            run("add_game_ticket", {t.id, Text(t.issuedMs), Text(t.expiresMs), Text(t.clock), t.day});
            transaction.commit();
        });
    }

    bool AddRoundTicket(const RoundTicket& t, int64_t nowMs) override {
        return attempt([&]() -> bool {
            Transaction transaction(*this);
            // Without exactly one matching game ticket no round ticket is made: returning without
            // commit() makes the transaction's destructor roll back.
            if (PQntuples(run("find_game_ticket", {t.game, Text(nowMs)}).get()) != 1) return false;
            run("add_round_ticket", {t.id, t.game, Text(t.issuedMs), Text(t.expiresMs)});
            transaction.commit();
            return true;
        });
    }

    // Takes the name, works out the state of both tickets, gives the run its place in the queue
    // and stores it, all in one transaction. Bad tickets do not stop a run here: their states are
    // stored with it, and Claim reads such states back into the Job.
    SubmitResult Submit(const Submission& s) override {
        return attempt([&]() -> SubmitResult {
            Transaction transaction(*this);
            if (!s.skeleton.empty()) {
                const NameTake took = takeName(s.skeleton, s.playerHash);
                if (took == NameTake::banned) return SubmitResult::nameBanned;
                if (took == NameTake::another) return SubmitResult::nameTaken;
            }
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
                    // A ticket with no head yet goes to the first run that shows it and is bound
                    // to that run's head; later runs must bring the same head. Bound to "a", it is
                    // valid for head "a" and otherGame for "b".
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
                    // A round ticket counts only beside the game ticket it was given for, and only
                    // if that one is valid; a foreign ticket is reported as otherGame even when it
                    // is used up.
                    const bool ofThisGame = PQgetvalue(found.get(), 0, 0) == s.gameTicket && game == TicketState::valid;
                    const bool used = PQgetvalue(found.get(), 0, 1)[0] == 't';
                    issued = std::stoll(PQgetvalue(found.get(), 0, 2));
                    round = !ofThisGame ? TicketState::otherGame : used ? TicketState::used : TicketState::valid;
                }
                // Spent only when valid, so showing it with the wrong game leaves it unused.
                if (round == TicketState::valid) run("use_round_ticket", {s.roundTicket});
            }
            // Held until the transaction ends. Without it two runs from one address could read the
            // same last value and get keys that ignore each other.
            run("lock_address", {s.addressKey});
            const int64_t last = std::stoll(PQgetvalue(run("last_fair_at", {s.addressKey}).get(), 0, 0));
            // Each run pushes its key later by its own length: arriving at 10000 with last at
            // 25000 and a runEndMs of 4000 gives 29000, while last at 0 gives 14000. An address
            // with many runs thus falls behind one with few.
            const int64_t fairAt = std::max(s.arrivedMs, last) + s.runEndMs;
            run("add_run", {s.id, s.name, s.skeleton, s.run, Text(s.runEndMs), Text(s.claimedScore), Text(s.round),
                            Text(s.arrivedMs), TicketStateName(game), Text(clock), day, TicketStateName(round),
                            Text(issued), s.secretHash, s.playerHash, s.addressKey, Text(fairAt)});
            transaction.commit();
            return SubmitResult::accepted;
        });
    }

    std::optional<Job> Claim(int64_t nowMs, int64_t leaseMs, const std::string& leaseToken) override {
        return attempt([&]() -> std::optional<Job> {
            // One statement outside a transaction commits by itself, so once it is sent a lost
            // answer may hide a claimed run. The flag keeps attempt() from sending it again and
            // claiming a second one.
            sentWrite_ = true;
            Result claimed = run("claim", {leaseToken, Text(nowMs), Text(leaseMs)});
            if (PQntuples(claimed.get()) != 1) return std::nullopt;
            PGresult* r = claimed.get();
            Job job;
            job.id = std::stoll(PQgetvalue(r, 0, 0));
            job.run = PQgetvalue(r, 0, 1);
            job.runEndMs = std::stoll(PQgetvalue(r, 0, 2));
            // PQgetvalue gives "" for SQL's null, on which std::stoll throws, so a nullable column
            // is tested first.
            if (!PQgetisnull(r, 0, 3)) job.claimedScore = std::stoll(PQgetvalue(r, 0, 3));
            job.round = std::stoll(PQgetvalue(r, 0, 4));
            job.arrivedMs = std::stoll(PQgetvalue(r, 0, 5));
            job.game = TicketStateOf(PQgetvalue(r, 0, 6));
            job.gameClock = std::stoll(PQgetvalue(r, 0, 7));
            job.gameDay = PQgetvalue(r, 0, 8);
            job.roundTicket = TicketStateOf(PQgetvalue(r, 0, 9));
            job.roundIssuedMs = std::stoll(PQgetvalue(r, 0, 10));
            job.attempts = std::stoi(PQgetvalue(r, 0, 11));
            job.publicId = PQgetvalue(r, 0, 12);
            // Finish, Postpone and RenewLease send the token back with the job's id, so the job
            // must keep the one it was claimed with.
            job.leaseToken = leaseToken;
            return job;
        });
    }

    // Stores the verdict, then its rounds, then, for a verified run with a listed round and a
    // category, its board entry. These stand or fall together, so a reader does not see a verified
    // run whose rounds are still missing.
    bool Finish(const Job& job, const Verdict& v) override {
        return attempt([&]() -> bool {
            Transaction transaction(*this);
            const Value category = v.category ? Value(CategoryName(*v.category)) : std::nullopt;
            Result finished = run("finish", {StatusName(v.status), v.reason, category, v.openReason, v.day, Text(v.endMs),
                                             Text(v.listed), Text(job.id), job.leaseToken});
            // No row back means finish did not accept the id and token; returning here keeps the
            // rounds from being added.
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
        });
    }

    bool Postpone(const Job& job, int64_t notBeforeMs) override {
        return attempt([&]() -> bool {
            sentWrite_ = true;
            // PQcmdTuples gives the number of rows changed as text, so anything but "1" means the
            // run was not postponed.
            return std::string(PQcmdTuples(run("postpone", {Text(notBeforeMs), Text(job.id), job.leaseToken}).get())) ==
                   "1";
        });
    }

    std::optional<RunView> Run(const std::string& id) override {
        return attempt([&]() -> std::optional<RunView> {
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
            // The flag is a number in this column, "0" or "1" as SetHidden writes it, unlike the
            // booleans that come back as 't' or 'f'.
            view.hidden = std::string(PQgetvalue(r, 0, 12)) != "0";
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
        });
    }

    std::vector<BoardEntry> Board(const BoardQuery& q) override {
        return attempt([&]() -> std::vector<BoardEntry> {
            Result board = run("board", {BoardKeyOf(q), Text(static_cast<int64_t>(q.limit))});
            std::vector<BoardEntry> entries;
            PGresult* r = board.get();
            for (int row = 0; row < PQntuples(r); ++row) {
                BoardEntry e;
                // Ranks follow the order of the rows, so entries with equal scores still get
                // different ranks.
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
        });
    }

    // Finds a run's entry, then counts the entries ahead of it on the board over all days and, if
    // the entry has a day, on that day's board. Gives nullopt for a run without an entry or
    // without a name.
    std::optional<Place> PlaceOf(const std::string& id) override {
        return attempt([&]() -> std::optional<Place> {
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
            // score, reached and seq are the entry's own values, sent back as text. The place is
            // one more than the number ahead: none ahead is 1, four ahead is 5.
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
        });
    }

    // Ownership is checked twice, by the secret in own() and by the player's hash, before the new
    // name is taken. A refusal returns without commit(), which also undoes what take_name did.
    OwnResult Rename(const std::string& id, const std::string& secretHash, const std::string& playerHash,
                     const std::string& name, const std::string& skeleton) override {
        return attempt([&]() -> OwnResult {
            Transaction transaction(*this);
            const std::optional<Owned> owned = own(id, secretHash);
            if (!owned) return OwnResult::noSuchRun;
            if (owned->player != playerHash) return OwnResult::notThePlayers;
            const NameTake took = takeName(skeleton, playerHash);
            if (took == NameTake::banned) return OwnResult::nameBanned;
            if (took == NameTake::another) return OwnResult::nameTaken;
            run("rename_run", {name, skeleton, owned->seq});
            run("rename_entry", {name, skeleton, owned->seq});
            if (owned->listed) {
                // Both names' locks in one order, so that two renames the other
                // way round do not wait on each other.
                for (const std::string& s : {std::min(owned->skeleton, skeleton), std::max(owned->skeleton, skeleton)}) {
                    if (!s.empty()) run("lock_name", {s});
                }
                // The entry has moved from one name to the other: the old name may fall back to
                // another of its entries, the new one may gain this. refreshBest takes the locks
                // again, which a transaction that holds them may do.
                refreshBest(owned->skeleton, *owned);
                refreshBest(skeleton, *owned);
            }
            transaction.commit();
            return OwnResult::done;
        });
    }

    OwnResult Discard(const std::string& id, const std::string& secretHash, const std::string& playerHash) override {
        return attempt([&]() -> OwnResult {
            Transaction transaction(*this);
            const std::optional<Owned> owned = own(id, secretHash);
            if (!owned) return OwnResult::noSuchRun;
            if (owned->player != playerHash) return OwnResult::notThePlayers;
            run("drop_entry", {owned->seq});
            run("drop_rounds", {owned->seq});
            run("drop_run", {owned->seq});
            // Another entry of the same name may now be its best, so its rows are worked out anew
            // after the deletion. owned holds copies, so it can still be used once the run is
            // gone.
            if (owned->listed) refreshBest(owned->skeleton, *owned);
            transaction.commit();
            return OwnResult::done;
        });
    }

    bool Healthy() override {
        try {
            // Through attempt(), so a health check can itself bring a lost connection back; while
            // the backoff runs it gets a StoreError at once and answers false.
            attempt([&] { run("healthy", {}); });
            return true;
        } catch (const StoreError&) {
            return false;
        }
    }

    std::map<std::string, int64_t> QueueCounts() override {
        return attempt([&]() -> std::map<std::string, int64_t> {
            // Starting from zeros keeps a status without runs in the answer, so its gauge reads 0
            // instead of vanishing.
            std::map<std::string, int64_t> counts{{"pending", 0}, {"verified", 0}, {"refused", 0}};
            Result got = run("queue_counts", {});
            for (int row = 0; row < PQntuples(got.get()); ++row) {
                counts[PQgetvalue(got.get(), row, 0)] = std::stoll(PQgetvalue(got.get(), row, 1));
            }
            return counts;
        });
    }

    bool RenewLease(const Job& job, int64_t nowMs, int64_t leaseMs) override {
        return attempt([&]() -> bool {
            sentWrite_ = true;
            return std::string(PQcmdTuples(
                       run("renew_lease", {Text(nowMs), Text(leaseMs), Text(job.id), job.leaseToken}).get())) == "1";
        });
    }

    int64_t ReleaseLeases(const std::string& owner) override {
        return attempt([&]() -> int64_t {
            sentWrite_ = true;
            const std::string changed = PQcmdTuples(run("release_leases", {owner + "/"}).get());
            return changed.empty() ? 0 : std::stoll(changed);
        });
    }

    PendingLoad Pending(const std::string& addressKey) override {
        return attempt([&]() -> PendingLoad {
            Result got = run("pending", {addressKey});
            auto at = [&](int column) { return std::stoll(PQgetvalue(got.get(), 0, column)); };
            // In the order of PendingLoad's fields; at() reads row 0 without a check, so pending
            // must give one row also for an address with no runs.
            return {at(0), at(1), at(2), at(3)};
        });
    }

    bool SetHidden(const std::string& id, bool hidden) override {
        return attempt([&]() -> bool {
            Transaction transaction(*this);
            Result found = run("find_run", {id});
            if (PQntuples(found.get()) != 1) return false;
            PGresult* r = found.get();
            const Owned at{PQgetvalue(r, 0, 0), "",
                           PQgetvalue(r, 0, 1), !PQgetisnull(r, 0, 2),
                           PQgetvalue(r, 0, 2), CategoryOf(PQgetvalue(r, 0, 3)),
                           PQgetvalue(r, 0, 4)};
            const Value flag = hidden ? "1" : "0";
            run("hide_run", {flag, at.seq});
            run("hide_entry", {flag, at.seq});
            // Run after both flags are set, so that the name's best rounds are worked out from the
            // entries as they now stand.
            if (at.listed) refreshBest(at.skeleton, at);
            transaction.commit();
            return true;
        });
    }

    void BanName(const std::string& skeleton) override {
        return attempt([&]() -> void {
            Transaction transaction(*this);
            // The same lock refreshBest takes: a refresh that gets it after this commit finds the
            // ban, and one that came before has its rows dropped here.
            run("lock_name", {skeleton});
            run("ban", {skeleton});
            run("drop_best_of_name", {skeleton});
            transaction.commit();
        });
    }

    void Backup(const std::string& /*path*/) override {
        throw StoreError("back up PostgreSQL with pg_dump: this board backs up only its SQLite store");
    }

private:
    // Begins on construction and rolls back on destruction unless commit() went through, so each
    // early return or exception in an operation undoes its writes. It uses the store's one
    // connection, so two must not be open together.
    class Transaction {
    public:
        explicit Transaction(PostgresStore& store) : store_(store) { store_.run("begin", {}); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction() {
            if (!done_) {
                // A destructor that throws while another exception is on its way ends the program,
                // hence the catch.
                try {
                    store_.run("rollback", {});
                } catch (const StoreError&) { // the connection is gone: nothing was kept
                }
            }
        }
        void commit() {
            store_.sentWrite_ = true; // from here, whether it was kept is not known if the connection drops
            store_.run("commit", {});
            done_ = true;
        }

    private:
        PostgresStore& store_;
        bool done_ = false;
    };

    // What refreshBest and the owner checks need of a run, as copies that outlast the query.
    // listed says whether the run has a board entry; mode, category and day mean something only
    // then.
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
        // The mode is null for a run without an entry; PQgetvalue would give "" there, so the null
        // is read separately.
        o.listed = !PQgetisnull(r, 0, 3);
        o.mode = PQgetvalue(r, 0, 3);
        o.category = std::string(PQgetvalue(r, 0, 4)) == "live" ? Category::live : Category::open;
        o.day = PQgetvalue(r, 0, 5);
        return o;
    }

    enum class NameTake { ours, another, banned };

    bool banned(const std::string& skeleton) { return PQntuples(run("is_banned", {skeleton}).get()) == 1; }

    // take_name is sent whether or not the name is free, and name_owner then tells whose it is. A
    // name just taken and one the player had before thus both come out as ours, and one a rival
    // holds as another.
    NameTake takeName(const std::string& skeleton, const std::string& playerHash) {
        if (banned(skeleton)) return NameTake::banned;
        run("take_name", {skeleton, playerHash});
        Result owner = run("name_owner", {skeleton});
        return PQntuples(owner.get()) == 1 && PQgetvalue(owner.get(), 0, 0) == playerHash ? NameTake::ours
                                                                                           : NameTake::another;
    }

    // Puts a verified run's listed round on the board, inside Finish's transaction. v.listed is a
    // position in v.rounds; one out of range throws from at() and Finish rolls back.
    void list(int64_t seq, const Verdict& v, const std::string& id, const std::string& name,
              const std::string& skeleton, const std::string& arrived, const std::string& player) {
        const Round& r = v.rounds.at(static_cast<size_t>(*v.listed));
        // One changed row means the ride is now this player's. Otherwise the run gets no entry and
        // is refused within the same transaction that had just marked it verified.
        if (PQcmdTuples(run("take_ride", {r.ride, player}).get()) != std::string("1")) {
            Result owner = run("ride_owner", {r.ride});
            const bool same = PQntuples(owner.get()) == 1 && PQgetvalue(owner.get(), 0, 0) == player;
            // The reason tells a player's own repeat from a copy of another player's ride; a ride
            // without an owner row counts as a copy.
            run("refuse_copy", {same ? sentBeforeReason : copyReason, Text(seq)});
            return;
        }
        run("add_entry", {Text(seq), id, r.mode, CategoryName(*v.category), v.day, Text(r.clean()), Text(r.score),
                          Text(r.bestTrick), Text(r.reachedUs), arrived, name, skeleton});
        if (!skeleton.empty())
            refreshBest(skeleton, {std::to_string(seq), player, skeleton, true, r.mode, *v.category, v.day});
    }

    // Rebuilds the name's best row in each scope BoardScopesOf gives: under the name's lock the
    // old row is dropped and add_best puts in the new one. Working it out again, not comparing
    // with the old best, serves additions, renames, hiding and deletion alike.
    void refreshBest(const std::string& skeleton, const Owned& at) {
        if (skeleton.empty()) return;
        run("lock_name", {skeleton});
        // Read after taking the lock, so a ban committed while this waited is seen. A banned name
        // loses its rows and gets none back.
        const bool keep = !banned(skeleton);
        for (const BoardScope& scope : BoardScopesOf(at.mode, at.category, at.day)) {
            run("drop_best", {scope.key, skeleton});
            if (!keep) continue;
            run("add_best",
                {scope.key, skeleton, at.mode, CategoryName(at.category), scope.day, Text(scope.cleanOnly)});
        }
    }

    // The schema the database has: schema_version's, or for one made
    // before that table, board_meta's (0 for a new database).
    int storedSchema(const std::function<Result(const std::string&, const char*)>& exec) {
        // to_regclass gives null for a missing table, where selecting from it would be an error
        // and spoil the transaction.
        Result tables = exec("SELECT to_regclass('schema_version') IS NOT NULL, to_regclass('board_meta') IS NOT NULL, "
                             "(SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema())",
                             "reading the tables");
        const bool stamped = PQgetvalue(tables.get(), 0, 0)[0] == 't';
        const bool hasMeta = PQgetvalue(tables.get(), 0, 1)[0] == 't';
        const bool empty = std::string(PQgetvalue(tables.get(), 0, 2)) == "0";
        if (stamped) {
            Result version = exec("SELECT MAX(version) FROM schema_version", "reading the schema");
            if (PQgetisnull(version.get(), 0, 0)) throw StoreError("the board's database has an empty schema_version");
            return std::stoi(PQgetvalue(version.get(), 0, 0));
        }
        if (empty) return 0;
        if (!hasMeta) {
            throw StoreError("the board's database is not a board's, or was made by an earlier board whose runs this "
                             "one cannot take: give it a new database");
        }
        Result meta = exec("SELECT value FROM board_meta WHERE key = 'schema'", "reading the schema");
        const std::string text = PQntuples(meta.get()) == 1 ? PQgetvalue(meta.get(), 0, 0) : "";
        // At most six digits, so std::stoi can neither throw nor overflow.
        if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) {
            throw StoreError("the board's database has no schema version it can read");
        }
        return std::stoi(text);
    }

    // Each migration the database lacks, in order, in a transaction of its
    // own under an advisory lock: boards opening one database at once apply
    // each step once.
    void migrate() {
        // PQexec takes several statements in one string, as the BEGIN below and the schema_version
        // step use; PQexecParams takes one, but carries a value apart from the SQL.
        auto exec = [&](const std::string& sql, const char* what) {
            Result r(PQexec(connection_, sql.c_str()));
            check(r.get(), what);
            return r;
        };
        auto execParams = [&](const char* sql, const std::string& value, const char* what) {
            const char* values[] = {value.c_str()};
            Result r(PQexecParams(connection_, PostgresStatement(sql).c_str(), 1, nullptr, values, nullptr, nullptr,
                                  0));
            check(r.get(), what);
            return r;
        };
        // Each pass takes the lock, reads the version afresh and applies one step, as another
        // board may have moved the schema between passes. From 3, with steps 4 and 5 known, two
        // passes apply them and a third finds nothing left, reads the secret and returns.
        for (;;) {
            exec("BEGIN; SET LOCAL client_min_messages = warning; SELECT pg_advisory_xact_lock(7326151)", "locking");
            try {
                const int version = storedSchema(exec);
                if (version > storeSchema) {
                    throw StoreError("the board's database has schema " + std::to_string(version) +
                                     ", made by a newer board; this one keeps schema " + std::to_string(storeSchema) +
                                     ": run the newer board, or give it another database");
                }
                // 0 stands for a new database and goes on to the first step; it is not an old
                // schema.
                if (version != 0 && version < oldestMigratedSchema) {
                    throw StoreError("the board's database has schema " + std::to_string(version) +
                                     ", too old to bring forward: give it a new database");
                }
                const StoreMigration* next = nullptr;
                // Takes the first version above the database's, so StoreMigrations() must be in
                // rising order or a step is passed over.
                for (const StoreMigration& m : StoreMigrations()) {
                    if (m.version > version) {
                        next = &m;
                        break;
                    }
                }
                if (next == nullptr) {
                    execParams(store_sql::addDaySecret, RandomHex(32), "keeping the day's secret");
                    // The secret is read back, not taken from the value sent, so that boards
                    // sharing the database use the one it holds.
                    Result values = exec(store_sql::readMeta, "reading the schema");
                    for (int row = 0; row < PQntuples(values.get()); ++row) {
                        if (std::string(PQgetvalue(values.get(), row, 0)) == "day_secret") {
                            daySecret_ = PQgetvalue(values.get(), row, 1);
                        }
                    }
                    exec("COMMIT", "reading the schema");
                    return;
                }
                const std::string what = "bringing the schema to " + std::to_string(next->version);
                exec(next->postgres != nullptr ? next->postgres : next->sqlite, what.c_str());
                // One row stays, holding the new version. It is written in the step's own
                // transaction, so a step that fails leaves the old number with the old tables.
                exec("CREATE TABLE IF NOT EXISTS schema_version(version INTEGER NOT NULL); DELETE FROM schema_version; "
                     "INSERT INTO schema_version(version) VALUES(" +
                         std::to_string(next->version) + ")",
                     what.c_str());
                // Kept for boards before schema_version, so that they refuse the database by its number.
                execParams(store_sql::setSchemaStamp, std::to_string(next->version), what.c_str());
                exec("COMMIT", what.c_str());
            } catch (...) {
                // Not through exec: a rollback that fails would throw there and hide the first
                // error.
                PQclear(PQexec(connection_, "ROLLBACK"));
                throw;
            }
        }
    }

    static std::string Trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    // Turns a failed result into an exception: ConnectionLost, which attempt() may answer with a
    // second run, or a plain StoreError, which goes to the caller. A missing result counts as
    // failed, as PQresultStatus gives PGRES_FATAL_ERROR for null.
    void check(PGresult* result, const std::string& what) {
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            const std::string message = "PostgreSQL, " + what + ": " + Trimmed(PQerrorMessage(connection_));
            if (Lost(result)) {
                // Remembered because PQstatus may still say CONNECTION_OK; reconnectIfLost would
                // otherwise keep the dead connection.
                lost_ = true;
                throw ConnectionLost(message);
            }
            throw StoreError(message);
        }
    }

    // The connection is gone: libpq says so (a failure of its own has no
    // SQLSTATE; it may not have marked the connection bad yet), or the
    // server ended the session (class 08, or 57P01-03: shut down, crashed,
    // starting up).
    bool Lost(PGresult* result) const {
        if (result == nullptr || PQstatus(connection_) == CONNECTION_BAD) return true;
        const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        if (state == nullptr) return true;
        const std::string code = state;
        // So 08006 is a lost connection, while 40P01 (a deadlock) or 23505 (a duplicate key) is an
        // error on a living one.
        return code.starts_with("08") || code == "57P01" || code == "57P02" || code == "57P03";
    }

    // A new connection, with its statements prepared; the old one, if any,
    // is closed. Throws StoreError when the database does not answer.
    void connect() {
        PQfinish(connection_);
        // The address's own settings win over these defaults: a database
        // that does not answer fails a request in seconds, not in minutes.
        const char* const keywords[] = {"connect_timeout", "tcp_user_timeout", "keepalives_idle", "dbname", nullptr};
        // These are 5 seconds, 10000 milliseconds, and 10 seconds of idling before a keepalive.
        // dbname comes last and is expanded (the final argument 1 below), and a later setting
        // replaces an earlier one.
        const char* const values[] = {"5", "10000", "10", address_.c_str(), nullptr};
        connection_ = PQconnectdbParams(keywords, values, 1);
        if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
            // Copied before PQfinish, which frees the text PQerrorMessage points to.
            const std::string message = connection_ != nullptr ? PQerrorMessage(connection_) : "out of memory";
            PQfinish(connection_);
            connection_ = nullptr;
            throw StoreError("cannot connect to the board's database: " + Trimmed(message));
        }
    }

    // Prepared statements belong to the server's session, so a new connection has none and they
    // are made again for each.
    void prepare() {
        for (const Query& q : queries) {
            Result prepared(PQprepare(connection_, q.name, q.sql, 0, nullptr));
            check(prepared.get(), q.name);
        }
        for (const Query& q : shared) {
            Result prepared(PQprepare(connection_, q.name, PostgresStatement(q.sql).c_str(), 0, nullptr));
            check(prepared.get(), q.name);
        }
    }

    // Connects again when the connection was lost, no more often than the
    // backoff allows; throws StoreError while the database stays down.
    void reconnectIfLost() {
        if (connection_ != nullptr && !lost_ && PQstatus(connection_) == CONNECTION_OK) return;
        const auto now = std::chrono::steady_clock::now();
        // Inside the backoff it fails at once with the last reason, so requests do not each wait
        // for a connect timeout.
        if (now < nextConnect_) {
            throw StoreError("the board's database is not answering (" + lastFailure_ + "); trying again soon");
        }
        try {
            connect();
            prepare();
            lost_ = false;
            backoff_ = std::chrono::milliseconds(0);
        } catch (const StoreError& e) {
            // connect() leaves null when it fails, but prepare() can fail with the connection
            // open.
            PQfinish(connection_);
            connection_ = nullptr;
            // 0 doubled is 0 and is raised to 100 ms; further failures give 200, 400, 800, 1600,
            // 3200, then 5000, as 6400 is over the limit. A success sets it back to 0.
            backoff_ = std::clamp(backoff_ * 2, firstBackoff, lastBackoff);
            nextConnect_ = now + backoff_;
            lastFailure_ = e.what();
            throw;
        }
    }

    // Runs one of the store's operations; when the connection drops under
    // it, runs it once more on a new connection, if nothing it sent may
    // have been kept (a read, or a transaction whose commit was not sent).
    template <typename Operation>
    std::invoke_result_t<Operation> attempt(Operation&& operation) {
        // The operation may run twice, so it must start from scratch: the lambdas build their
        // results inside and change nothing of the caller's. reconnectIfLost stands outside the
        // try, so its failures reach the caller without a second round.
        for (int tries = 1;; ++tries) {
            reconnectIfLost();
            sentWrite_ = false;
            try {
                return operation();
            } catch (const ConnectionLost&) {
                if (tries == 2 || sentWrite_) throw;
            }
        }
    }

    // A query failed because the connection is gone.
    struct ConnectionLost : StoreError {
        using StoreError::StoreError;
    };
    static constexpr std::chrono::milliseconds firstBackoff{100};
    static constexpr std::chrono::milliseconds lastBackoff{5000};
    std::string address_;
    std::chrono::milliseconds backoff_{0};
    std::chrono::steady_clock::time_point nextConnect_{};
    std::string lastFailure_;
    // True once the current operation has sent something that may have been kept even if no answer
    // came; attempt() clears it before each try.
    bool sentWrite_ = false;
    bool lost_ = false;

    Result run(const char* name, const std::vector<Value>& values) {
        std::vector<const char*> pointers;
        pointers.reserve(values.size());
        // The pointers borrow from values, which outlives the call; an empty Value becomes a null
        // pointer, which libpq sends as SQL's null.
        for (const Value& v : values) pointers.push_back(v ? v->c_str() : nullptr);
        Result result(
            PQexecPrepared(connection_, name, static_cast<int>(pointers.size()), pointers.data(), nullptr, nullptr, 0));
        check(result.get(), name);
        return result;
    }

    PGconn* connection_ = nullptr;
    std::string daySecret_;
};

} // namespace

// Returns when the database is at this board's schema and the statements are prepared; throws
// StoreError if it cannot connect or the schema does not fit.
std::unique_ptr<Store> OpenPostgresStore(const std::string& address) {
    return std::make_unique<PostgresStore>(address);
}
