// The embedded store: one SQLite file in WAL mode, synchronous=FULL so that
// a commit is on the disk before a submission is answered. Every change
// takes the write lock first (BEGIN IMMEDIATE), so two workers never claim
// one run and two submissions never take one name.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <utility>

#include "board/random_text.h"
#include "board/store.h"
#include "board/store_sql.h"
#include "files/file_errors.h"
#include "files/file_writing.h"

namespace {

// How long a statement waits for another connection's lock, here 10 seconds, before SQLITE_BUSY
// comes back and step() turns it into a StoreError.
constexpr int busyTimeoutMs = 10000;

// Owns one prepared query for its whole life. The order of use is with(), then step() with the
// columns read while it returns true, then done() or run(). Column values must be copied out
// before the reset, and a statement left on a row keeps its read open.
class Statement {
public:
    // If preparing fails the destructor will not run, but SQLite then leaves statement_ null, so
    // nothing is lost. The connection is kept for its error messages.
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
        // SQLite refuses to bind to a statement that is part way through its rows, so the reset
        // comes first. Clearing makes a parameter that gets no value NULL instead of keeping the
        // one from the last use.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
        // Parameters count from 1, hence the increment before each bind, and the fold runs left to
        // right: with("a", 5) binds "a" to the first parameter and 5 to the second.
        int index = 0;
        (bind(++index, values), ...);
        return *this;
    }
    // True while a row is there; throws on a failure.
    bool step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW) return true;
        if (result == SQLITE_DONE) return false;
        // The message belongs to the connection and later calls may replace it, so it is copied
        // before the reset that makes the statement usable again.
        const std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(statement_);
        throw StoreError("SQLite: " + message);
    }
    // Steps past whatever rows are left and resets. It serves plain writes, and also Claim and
    // Finish, which have read one row and need their statement to reach its end.
    void run() {
        while (step()) {
        }
        sqlite3_reset(statement_);
    }
    // Columns count from 0, unlike parameters. NULL reads as 0 here, so callers ask isNull() first
    // where the two must be told apart.
    int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    bool isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
    std::string text(int column) const {
        // The text is fetched before its length, because fetching may convert the value and the
        // length must be that of the converted bytes. NULL becomes an empty string. The copy is
        // needed since SQLite's pointer dies with the next step or reset.
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
        return bytes == nullptr ? std::string() : std::string(bytes, sqlite3_column_bytes(statement_, column));
    }
    // Ends a read early without visiting the remaining rows, for callers that want one row or only
    // whether there is one.
    void done() { sqlite3_reset(statement_); }

private:
    void bind(int index, int64_t value) { sqlite3_bind_int64(statement_, index, value); }
    void bind(int index, int value) { sqlite3_bind_int64(statement_, index, value); }
    void bind(int index, bool value) { sqlite3_bind_int64(statement_, index, value ? 1 : 0); }
    void bind(int index, const std::string& value) {
        // SQLITE_TRANSIENT has SQLite copy the bytes now, so the caller's string may be gone by
        // the time the statement is stepped. The explicit length keeps zero bytes inside the
        // value.
        sqlite3_bind_text(statement_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    }
    // Takes a null pointer as NULL, which Finish uses for a verdict with no category. Without this
    // overload a C string would convert to bool and be stored as 1, since that conversion is
    // preferred over building a std::string.
    void bind(int index, const char* value) {
        if (value == nullptr) {
            sqlite3_bind_null(statement_, index);
        } else {
            sqlite3_bind_text(statement_, index, value, -1, SQLITE_TRANSIENT);
        }
    }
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

// Any text but "live" reads as open, so a NULL column, which text() makes empty, does too.
Category CategoryOf(const std::string& text) { return text == "live" ? Category::live : Category::open; }

// Text that is neither "verified" nor "refused" reads as pending.
RunStatus StatusOf(const std::string& text) {
    return text == "verified" ? RunStatus::verified : text == "refused" ? RunStatus::refused : RunStatus::pending;
}

// One connection with its prepared statements. The connection is opened without SQLite's own mutex
// and the statements are shared by the methods, so one object must not be used by two threads at
// once. Methods that change several rows hold a Transaction; single updates rely on SQLite
// committing each statement by itself.
class SqliteStore final : public Store {
public:
    explicit SqliteStore(const std::string& path) : path_(path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still gives a handle, which carries the message and has to be
            // closed. It is null only when SQLite could not allocate it.
            const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open the board's store " + path + ": " + message);
        }
        try {
            // The order matters: the timeout is set before anything that may meet a lock, and
            // migrate() comes before the statements because a query can be prepared only once its
            // tables exist.
            sqlite3_busy_timeout(db_, busyTimeoutMs);
            execute("PRAGMA journal_mode=WAL");
            execute("PRAGMA synchronous=FULL");
            migrate();
            statements_.emplace(db_);
        } catch (...) {
            // A constructor that throws gets no destructor call, so the connection is closed here.
            // The statements go first, as in the destructor.
            statements_.reset();
            sqlite3_close(db_);
            throw;
        }
    }
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;
    ~SqliteStore() override {
        // sqlite3_close refuses with SQLITE_BUSY and leaves the connection open while a prepared
        // statement still exists, so the statements are finalized first.
        statements_.reset();
        sqlite3_close(db_);
    }

    // Read from the file once, by migrate() at opening; no query runs here.
    std::string DaySecret() override { return daySecret_; }

    // Clean-up happens as tickets are issued: each new game ticket first runs both drop statements
    // with the current time, in the same transaction as the insert.
    void AddGameTicket(const GameTicket& t, int64_t nowMs) override {
        Transaction transaction(*this);
        statements_->dropOldGameTickets.with(nowMs).run();
        statements_->dropOldRoundTickets.with(nowMs).run();
        statements_->addGameTicket.with(t.id, t.issuedMs, t.expiresMs, t.clock, t.day).run();
        transaction.commit();
    }

    // False if the lookup finds no game ticket for t.game at nowMs; the early return then rolls
    // back. The lookup and the insert share one write lock, so the game ticket cannot disappear
    // between them.
    bool AddRoundTicket(const RoundTicket& t, int64_t nowMs) override {
        Transaction transaction(*this);
        auto& game = statements_->findGameTicket.with(t.game, nowMs);
        const bool found = game.step();
        game.done();
        if (!found) return false;
        statements_->addRoundTicket.with(t.id, t.game, t.issuedMs, t.expiresMs).run();
        transaction.commit();
        return true;
    }

    // The name, the tickets' new state and the run are kept together or not at all, since an early
    // return or an exception rolls back. Only the name can turn a submission down here; a bad
    // ticket is merely recorded with the run as its state.
    SubmitResult Submit(const Submission& s) override {
        Transaction transaction(*this);
        // A run with an empty skeleton is stored without taking a name.
        if (!s.skeleton.empty()) {
            const NameTake took = takeName(s.skeleton, s.playerHash);
            if (took == NameTake::banned) return SubmitResult::nameBanned;
            if (took == NameTake::another) return SubmitResult::nameTaken;
        }
        // None means that no ticket was sent. It becomes unknown once one was sent, and stays so
        // if the lookup finds no row.
        TicketState game = TicketState::none;
        int64_t clock = 0;
        std::string day;
        if (!s.gameTicket.empty()) {
            auto& find = statements_->findGameTicket.with(s.gameTicket, s.arrivedMs);
            game = TicketState::unknown;
            if (find.step()) {
                clock = find.integer(0);
                day = find.text(1);
                const std::string head = find.text(2);
                // A ticket belongs to the first run head that uses it. With no head stored, a run
                // with head "ab" is valid and the ticket is bound to "ab"; a later run with "ab"
                // is valid again, while one with "cd" gets otherGame.
                game = head.empty() || head == s.runHead ? TicketState::valid : TicketState::otherGame;
                // The read is ended before the ticket it found is written to. The second done()
                // below covers the case with no row, and resetting twice does no harm.
                find.done();
                if (head.empty()) statements_->bindGameTicket.with(s.runHead, s.gameTicket).run();
            }
            find.done();
        }
        TicketState round = TicketState::none;
        int64_t issued = 0;
        if (!s.roundTicket.empty()) {
            auto& find = statements_->findRoundTicket.with(s.roundTicket, s.arrivedMs);
            round = TicketState::unknown;
            if (find.step()) {
                // A round ticket counts only under the game ticket sent with it, and only if that
                // one proved valid above, so the game ticket has to be judged first.
                const bool ofThisGame = find.text(0) == s.gameTicket && game == TicketState::valid;
                const bool used = find.integer(1) != 0;
                issued = find.integer(2);
                // Belonging to another game outranks being used: a used ticket of another game is
                // recorded as otherGame.
                round = !ofThisGame ? TicketState::otherGame : used ? TicketState::used : TicketState::valid;
            }
            find.done();
            // Marked used only when it was valid. The check and the mark happen under one write
            // lock, so two submissions cannot both find it unused.
            if (round == TicketState::valid) statements_->useRoundTicket.with(s.roundTicket).run();
        }
        auto& last = statements_->lastFairAt.with(s.addressKey);
        last.step();
        // Starts from the later of the arrival and the address's last mark, then adds the run's
        // own length. A run of 2000 ms arriving at 1000 after a mark of 5000 gets 7000; after a
        // mark of 0 it gets 3000. Many or long runs from one address thus push that address's own
        // marks further out.
        const int64_t fairAt = std::max(s.arrivedMs, last.integer(0)) + s.runEndMs;
        last.done();
        statements_->addRun
            .with(s.id, s.name, s.skeleton, s.run, s.runEndMs, s.claimedScore, s.round, s.arrivedMs,
                  TicketStateName(game), clock, day, TicketStateName(round), issued, s.secretHash, s.playerHash,
                  s.addressKey, fairAt)
            .run();
        transaction.commit();
        return SubmitResult::accepted;
    }

    // Hands out one run under leaseToken, or nothing if the statement gives no row. The token goes
    // into the job because Finish, Postpone and RenewLease pass it back along with the run's id.
    std::optional<Job> Claim(int64_t nowMs, int64_t leaseMs, const std::string& leaseToken) override {
        Transaction transaction(*this);
        auto& pick = statements_->claim.with(leaseToken, nowMs, leaseMs);
        if (!pick.step()) {
            pick.done();
            transaction.commit();
            return std::nullopt;
        }
        Job job;
        // This is the store's integer key, under which Finish files rounds and entries. The text
        // id is kept apart, in publicId.
        job.id = pick.integer(0);
        job.run = pick.text(1);
        job.runEndMs = pick.integer(2);
        // Left unset for NULL, so that a missing claim is not mistaken for a claimed score of 0.
        if (!pick.isNull(3)) job.claimedScore = pick.integer(3);
        job.round = pick.integer(4);
        job.arrivedMs = pick.integer(5);
        job.game = TicketStateOf(pick.text(6));
        job.gameClock = pick.integer(7);
        job.gameDay = pick.text(8);
        job.roundTicket = TicketStateOf(pick.text(9));
        job.roundIssuedMs = pick.integer(10);
        job.attempts = static_cast<int>(pick.integer(11));
        job.publicId = pick.text(12);
        job.leaseToken = leaseToken;
        // The row is copied out by now. The statement must reach its end before the commit,
        // because SQLite will not commit while a writing statement is still in progress.
        pick.run();
        transaction.commit();
        return job;
    }

    // Stores the verdict, its rounds and the board entry in one transaction, so a reader never
    // meets a verdict with half its rounds. It returns false, changing nothing, if no row matches
    // the job's id and lease token, as when the lease has passed to another worker.
    bool Finish(const Job& job, const Verdict& v) override {
        Transaction transaction(*this);
        const char* category = v.category ? CategoryName(*v.category) : nullptr;
        auto& finish = statements_->finish.with(StatusName(v.status), v.reason, category, v.openReason, v.day,
                                                v.endMs, v.listed, job.id, job.leaseToken);
        if (!finish.step()) {
            finish.done();
            return false;
        }
        // Copied before finish.run(), which resets the statement and ends the life of its column
        // values.
        const RunInfo info{finish.text(0), finish.text(1), finish.text(2), finish.integer(3), finish.text(4)};
        finish.run();
        for (const Round& r : v.rounds) {
            statements_->addRound
                .with(job.id, r.index, r.mode, r.score, r.bestTrick, r.boosts, r.master, r.delay, r.startUs, r.endUs,
                      r.ending, r.reachedUs, r.ride)
                .run();
        }
        // Only a verified run with both a listed round and a category reaches the boards. list()
        // reads both optionals without checking them again.
        if (v.status == RunStatus::verified && v.listed && v.category) list(job.id, v, info);
        transaction.commit();
        return true;
    }

    bool Postpone(const Job& job, int64_t notBeforeMs) override {
        statements_->postpone.with(notBeforeMs, job.id, job.leaseToken).run();
        // The count of changed rows tells whether the job's lease still matched: 1 if the run was
        // postponed, 0 if the token no longer holds it.
        return sqlite3_changes(db_) == 1;
    }

    std::optional<RunView> Run(const std::string& id) override {
        auto& get = statements_->getRun.with(id);
        if (!get.step()) {
            get.done();
            return std::nullopt;
        }
        RunView view;
        // The rounds are filed under this integer key, not under the public id that the caller
        // gave.
        const int64_t seq = get.integer(0);
        view.id = id;
        view.name = get.text(1);
        view.run = get.text(2);
        view.secretHash = get.text(3);
        view.playerHash = get.text(4);
        view.status = StatusOf(get.text(5));
        view.reason = get.text(6);
        // Category and listed round stay unset while their columns are NULL, so a caller can tell
        // no verdict on them from open or from round 0.
        if (!get.isNull(7)) view.category = get.text(7) == "live" ? Category::live : Category::open;
        view.openReason = get.text(8);
        view.day = get.text(9);
        view.arrivedMs = get.integer(10);
        if (!get.isNull(11)) view.listed = get.integer(11);
        view.hidden = get.integer(12) != 0;
        get.done();
        auto& rounds = statements_->getRounds.with(seq);
        while (rounds.step()) {
            view.rounds.push_back({rounds.integer(0), rounds.text(1), rounds.integer(2), rounds.integer(3),
                                   rounds.integer(4), rounds.integer(5) != 0, rounds.integer(6), rounds.integer(7),
                                   rounds.integer(8), rounds.text(9), rounds.integer(10), rounds.text(11)});
        }
        return view;
    }

    // Reads the rows filed under the query's key, at most q.limit of them. The loop runs until
    // step() is false, which ends the read, so no done() is needed.
    std::vector<BoardEntry> Board(const BoardQuery& q) override {
        auto& board = statements_->board.with(BoardKeyOf(q), static_cast<int64_t>(q.limit));
        std::vector<BoardEntry> entries;
        while (board.step()) {
            BoardEntry e;
            // The rank is the row's position in the query's order, so the first row, with no
            // entries yet, gets 1. Equal scores still get different ranks.
            e.rank = static_cast<int>(entries.size()) + 1;
            e.id = board.text(0);
            e.name = board.text(1);
            e.score = board.integer(2);
            e.bestTrick = board.integer(3);
            e.reachedUs = board.integer(4);
            e.category = board.text(5) == "live" ? Category::live : Category::open;
            e.whenMs = board.integer(6);
            entries.push_back(std::move(e));
        }
        return entries;
    }

    // Counts what stands ahead of the run's entry instead of reading the board. No place is given
    // to a run without an entry, nor to one without a skeleton, which list() keeps off the best
    // rounds.
    std::optional<Place> PlaceOf(const std::string& id) override {
        auto& entry = statements_->entryOfRun.with(id);
        if (!entry.step()) {
            entry.done();
            return std::nullopt;
        }
        const int64_t seq = entry.integer(0);
        BoardQuery q;
        q.mode = entry.text(1);
        q.category = entry.text(2) == "live" ? Category::live : Category::open;
        const std::string day = entry.text(3);
        // A clean entry is ranked on the board for clean rounds only, any other on the board that
        // takes both.
        q.cleanOnly = entry.integer(4) != 0;
        const int64_t score = entry.integer(5);
        const int64_t reached = entry.integer(6);
        const std::string skeleton = entry.text(7);
        entry.done();
        if (skeleton.empty()) return std::nullopt;
        // With nothing ahead the rank is 1, with four ahead it is 5. The entry's values were
        // copied out above, so the lambda can run twice after the lookup has been reset.
        auto rank = [&](const BoardQuery& on) {
            auto& ahead = statements_->ahead.with(BoardKeyOf(on), skeleton, score, reached, seq);
            ahead.step();
            const int64_t count = ahead.integer(0);
            ahead.done();
            return count + 1;
        };
        Place place;
        // q.day is still empty here, which BoardKeyOf turns into the board of all days. Setting
        // the day earlier would rank both places on the day's board.
        place.all = rank(q);
        if (!day.empty()) {
            q.day = day;
            place.day = rank(q);
        }
        return place;
    }

    // The secret is checked first, then the player, then the new name. Each refusal returns before
    // the commit, so it also undoes whatever takeName wrote.
    OwnResult Rename(const std::string& id, const std::string& secretHash, const std::string& playerHash,
                     const std::string& name, const std::string& skeleton) override {
        Transaction transaction(*this);
        const std::optional<Owned> owned = own(id, secretHash);
        if (!owned) return OwnResult::noSuchRun;
        if (owned->player != playerHash) return OwnResult::notThePlayers;
        const NameTake took = takeName(skeleton, playerHash);
        if (took == NameTake::banned) return OwnResult::nameBanned;
        if (took == NameTake::another) return OwnResult::nameTaken;
        // The run and its board entry each hold a copy of the name, so both are changed in the
        // same transaction.
        statements_->renameRun.with(name, skeleton, owned->seq).run();
        statements_->renameEntry.with(name, skeleton, owned->seq).run();
        if (owned->listed) {
            // The old name may have lost its best round and the new one may have gained a better
            // one, so both are rebuilt, after the renames so that the rebuild sees them. If the
            // skeleton did not change, the second call makes the same rows again.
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
        // The entry goes before refreshBest below, or the discarded round could be chosen again as
        // the name's best.
        statements_->dropEntry.with(owned->seq).run();
        statements_->dropRounds.with(owned->seq).run();
        statements_->dropRun.with(owned->seq).run();
        if (owned->listed) refreshBest(owned->skeleton, *owned);
        transaction.commit();
        return OwnResult::done;
    }

    // Only a StoreError counts as unhealthy; other exceptions pass through to the caller.
    bool Healthy() override {
        try {
            statements_->healthy.with().run();
            return true;
        } catch (const StoreError&) {
            return false;
        }
    }

    std::map<std::string, int64_t> QueueCounts() override {
        // The zeros make a status without any runs appear in the answer, since the query's rows
        // only overwrite or add to them.
        std::map<std::string, int64_t> counts{{"pending", 0}, {"verified", 0}, {"refused", 0}};
        auto& count = statements_->queueCounts.with();
        while (count.step()) counts[count.text(0)] = count.integer(1);
        return counts;
    }

    bool RenewLease(const Job& job, int64_t nowMs, int64_t leaseMs) override {
        // Tied to the job's token like Postpone: false tells the worker that it no longer holds
        // the run.
        statements_->renewLease.with(nowMs, leaseMs, job.id, job.leaseToken).run();
        return sqlite3_changes(db_) == 1;
    }

    int64_t ReleaseLeases(const std::string& owner) override {
        // The slash closes the owner's name, so that the prefix "w1/" does not fit a token such as
        // "w10/3". The result is the number of runs let go.
        statements_->releaseLeases.with(owner + "/").run();
        return sqlite3_changes(db_);
    }

    PendingLoad Pending(const std::string& addressKey) override {
        auto& get = statements_->pending.with(addressKey);
        get.step();
        // The values fill PendingLoad by position, so the query's columns must keep the order of
        // its members.
        const PendingLoad load{get.integer(0), get.integer(1), get.integer(2), get.integer(3)};
        get.done();
        return load;
    }

    // Looks the run up by id alone, with no secret or player to prove ownership. The flag is set
    // on the run and on its entry together, and the name's best is then rebuilt.
    bool SetHidden(const std::string& id, bool hidden) override {
        Transaction transaction(*this);
        auto& find = statements_->findRun.with(id);
        if (!find.step()) {
            find.done();
            return false;
        }
        // The player is left empty because refreshBest does not read it. A NULL mode means that
        // the run has no board entry, and there is then nothing to rebuild.
        const Owned at{find.integer(0), "",          find.text(1), !find.isNull(2),
                       find.text(2),    CategoryOf(find.text(3)), find.text(4)};
        find.done();
        statements_->hideRun.with(hidden, at.seq).run();
        statements_->hideEntry.with(hidden, at.seq).run();
        if (at.listed) refreshBest(at.skeleton, at);
        transaction.commit();
        return true;
    }

    // Records the ban and removes the name's best rounds in one transaction. Later rebuilds keep
    // it off the boards, since refreshBest adds nothing for a banned name.
    void BanName(const std::string& skeleton) override {
        Transaction transaction(*this);
        statements_->ban.with(skeleton).run();
        statements_->dropBestOfName.with(skeleton).run();
        transaction.commit();
    }

    // In one step, from one read transaction: in WAL mode writers go on
    // meanwhile, and the copy is the store as it was at its start (a
    // backup in several steps would start again at every write). Into a
    // pending file of its own beside path, linked to path once whole and on
    // the disk: a failure half way, or a file already at path, leaves path
    // as it was.
    void Backup(const std::string& path) override {
        auto failed = [&](const std::string& why) {
            return StoreError("cannot back up the board's store into " + path + ": " + why);
        };
        struct stat there {};
        // lstat also sees a symbolic link whose target is missing. This check only saves the work
        // of copying; the link() further down decides, since a file may still appear in between.
        if (::lstat(path.c_str(), &there) == 0) throw failed("a file is there already: give a new file");
        std::string pending;
        // A negative result carries the error number with its sign turned. The descriptor is
        // closed at once because SQLite opens the pending file by its name.
        const int fd = CreatePendingFile(path, pending);
        if (fd < 0) throw failed(FileErrorText(-fd));
        ::close(fd);
        sqlite3* copy = nullptr;
        // Without SQLITE_OPEN_CREATE, so a pending file that has vanished is an error and not a
        // fresh file. SQLite accepts an empty file as an empty database.
        int result = sqlite3_open_v2(pending.c_str(), &copy, SQLITE_OPEN_READWRITE, nullptr);
        if (result == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db_, "main");
            if (backup == nullptr) {
                result = sqlite3_errcode(copy);
            } else {
                // The -1 asks for all pages in one step. Only a busy or locked answer is tried
                // again, up to 500 times with 20 ms between, about 10 seconds in all.
                for (int tries = 0; tries < 500; ++tries) {
                    result = sqlite3_backup_step(backup, -1);
                    if (result != SQLITE_BUSY && result != SQLITE_LOCKED) break;
                    sqlite3_sleep(20);
                }
                // The backup object has to be finished either way to free it. After a complete
                // copy the result of finishing counts; otherwise the step's own error is kept.
                result = result == SQLITE_DONE ? sqlite3_backup_finish(backup) : (sqlite3_backup_finish(backup), result);
            }
        }
        // One file, with no journal beside it, flushed by its last commit.
        if (result == SQLITE_OK) result = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        // Read before the close, because the message lives in the connection being closed.
        const std::string message = result == SQLITE_OK ? "" : copy != nullptr ? sqlite3_errmsg(copy) : "no memory";
        sqlite3_close(copy);
        // A link, not a rename: a file that came to path meanwhile is kept.
        const int linked = result != SQLITE_OK ? 0 : ::link(pending.c_str(), path.c_str()) == 0 ? 0 : errno;
        ::unlink(pending.c_str());
        // Thrown only now, with the copy closed and the pending name removed, so that a failed
        // backup leaves no stray file. After a failed copy no link was tried, and the copy's own
        // error is reported.
        if (result != SQLITE_OK) throw failed(message);
        if (linked == EEXIST) throw failed("a file is there already: give a new file");
        if (linked != 0) throw failed(FileErrorText(linked));
        // The new name is an entry in the folder, which flushing the file itself does not cover.
        FlushFolder(DirectoryOf(path));
    }

private:
    // Prepared once: the shared statements (store_sql.h) as they are, and
    // SQLite's own way to begin.
    struct Statements {
        // Preparing everything at once makes a query that does not fit the schema fail when the
        // store is opened, not at its first use. If one throws, the statements already built are
        // finalized by their own destructors.
        explicit Statements(sqlite3* db)
            : begin(db, "BEGIN IMMEDIATE"),
              commit(db, store_sql::commit),
              rollback(db, store_sql::rollback),
              dropOldGameTickets(db, store_sql::dropOldGameTickets),
              dropOldRoundTickets(db, store_sql::dropOldRoundTickets),
              addGameTicket(db, store_sql::addGameTicket),
              findGameTicket(db, store_sql::findGameTicket),
              bindGameTicket(db, store_sql::bindGameTicket),
              addRoundTicket(db, store_sql::addRoundTicket),
              findRoundTicket(db, store_sql::findRoundTicket),
              useRoundTicket(db, store_sql::useRoundTicket),
              takeName(db, store_sql::takeName),
              nameOwner(db, store_sql::nameOwner),
              isBanned(db, store_sql::isBanned),
              addRun(db, store_sql::addRun),
              lastFairAt(db, store_sql::lastFairAt),
              claim(db, store_sql::claim),
              finish(db, store_sql::finish),
              postpone(db, store_sql::postpone),
              renewLease(db, store_sql::renewLease),
              releaseLeases(db, store_sql::releaseLeases),
              addRound(db, store_sql::addRound),
              takeRide(db, store_sql::takeRide),
              rideOwner(db, store_sql::rideOwner),
              refuseCopy(db, store_sql::refuseCopy),
              addEntry(db, store_sql::addEntry),
              dropBest(db, store_sql::dropBest),
              dropBestOfName(db, store_sql::dropBestOfName),
              addBest(db, store_sql::addBest),
              getRun(db, store_sql::getRun),
              getRounds(db, store_sql::getRounds),
              board(db, store_sql::board),
              entryOfRun(db, store_sql::entryOfRun),
              ahead(db, store_sql::ahead),
              ownRun(db, store_sql::ownRun),
              findRun(db, store_sql::findRun),
              renameRun(db, store_sql::renameRun),
              renameEntry(db, store_sql::renameEntry),
              dropEntry(db, store_sql::dropEntry),
              dropRounds(db, store_sql::dropRounds),
              dropRun(db, store_sql::dropRun),
              hideRun(db, store_sql::hideRun),
              hideEntry(db, store_sql::hideEntry),
              ban(db, store_sql::ban),
              healthy(db, store_sql::healthy),
              queueCounts(db, store_sql::queueCounts),
              pending(db, store_sql::pending) {}
        // Members are built in this order, whatever the order of the list above, so a new
        // statement belongs at the same place in both.
        Statement begin, commit, rollback, dropOldGameTickets, dropOldRoundTickets, addGameTicket, findGameTicket, bindGameTicket, addRoundTicket, findRoundTicket, useRoundTicket, takeName, nameOwner, isBanned, addRun, lastFairAt, claim, finish, postpone, renewLease, releaseLeases, addRound, takeRide, rideOwner, refuseCopy, addEntry, dropBest, dropBestOfName, addBest, getRun, getRounds, board, entryOfRun, ahead, ownRun, findRun, renameRun, renameEntry, dropEntry, dropRounds, dropRun, hideRun, hideEntry, ban, healthy, queueCounts, pending;
    };

    // Here ours covers a name taken just now as well as one the player already held.
    enum class NameTake { ours, another, banned };

    // Rolled back unless committed: a failure half way keeps nothing.
    class Transaction {
    public:
        // Waits for the write lock up to the busy timeout, then throws; the destructor does not
        // run then, so there is no stray rollback. SQLite has no nested BEGIN, so own, takeName,
        // list and refreshBest open no transaction and work inside the caller's.
        explicit Transaction(SqliteStore& store) : store_(store) { store_.statements_->begin.with().run(); }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        ~Transaction() {
            if (!done_) {
                // A destructor that lets an exception out ends the program, and this one may run
                // while another exception is already on its way.
                try {
                    store_.statements_->rollback.with().run();
                } catch (const StoreError&) { // nothing more to undo
                }
            }
        }
        void commit() {
            store_.statements_->commit.with().run();
            // Set only after COMMIT has succeeded, so a commit that throws is still followed by a
            // rollback.
            done_ = true;
        }

    private:
        SqliteStore& store_;
        bool done_ = false;
    };

    // A run as its owner names or discards it, with its listed round's board.
    struct Owned {
        int64_t seq = 0;
        std::string player;
        std::string skeleton;
        // True when the run has a board entry. Otherwise mode, category and day name no board and
        // must not be used.
        bool listed = false;
        std::string mode;
        Category category = Category::open;
        std::string day;
    };

    // A wrong secret and an unknown id both give nothing, so the caller answers noSuchRun to
    // either and does not reveal which ids exist.
    std::optional<Owned> own(const std::string& id, const std::string& secretHash) {
        auto& get = statements_->ownRun.with(id, secretHash);
        if (!get.step()) {
            get.done();
            return std::nullopt;
        }
        Owned o;
        o.seq = get.integer(0);
        o.player = get.text(1);
        o.skeleton = get.text(2);
        // The mode comes from the board entry and is NULL without one, so this is asked before
        // text() turns NULL into an empty string.
        o.listed = !get.isNull(3);
        o.mode = get.text(3);
        o.category = get.text(4) == "live" ? Category::live : Category::open;
        o.day = get.text(5);
        get.done();
        return o;
    }

    bool banned(const std::string& skeleton) {
        auto& find = statements_->isBanned.with(skeleton);
        const bool found = find.step();
        find.done();
        return found;
    }

    // The first player to give a name takes it.
    NameTake takeName(const std::string& skeleton, const std::string& playerHash) {
        // Checked first, so that a banned name is not given an owner.
        if (banned(skeleton)) return NameTake::banned;
        // Tries to take the name and then reads back who owns it. The comparison gives the right
        // answer for a new name, one this player already had and one that someone else holds.
        statements_->takeName.with(skeleton, playerHash).run();
        auto& owner = statements_->nameOwner.with(skeleton);
        const bool ours = owner.step() && owner.text(0) == playerHash;
        owner.done();
        return ours ? NameTake::ours : NameTake::another;
    }

    // What Finish gives back of the run it finished.
    struct RunInfo {
        std::string id;
        std::string name;
        std::string skeleton;
        int64_t arrivedMs = 0;
        std::string player;
    };

    void list(int64_t seq, const Verdict& v, const RunInfo& run) {
        // The listed number is a position in v.rounds. One out of range makes at() throw, which
        // undoes the whole Finish.
        const Round& r = v.rounds.at(static_cast<size_t>(*v.listed));
        // Each ride can be taken once. If no row was added, someone has sent it before, and the
        // owner on record decides between the two reasons for refusal.
        statements_->takeRide.with(r.ride, run.player).run();
        if (sqlite3_changes(db_) != 1) {
            auto& ride = statements_->rideOwner.with(r.ride);
            const bool same = ride.step() && ride.text(0) == run.player;
            ride.done();
            // This replaces the verified status that Finish has just written. Both writes are in
            // one transaction, so no reader sees the run as verified in between.
            statements_->refuseCopy.with(same ? sentBeforeReason : copyReason, seq).run();
            return;
        }
        statements_->addEntry
            .with(seq, run.id, r.mode, CategoryName(*v.category), v.day, r.clean(), r.score, r.bestTrick, r.reachedUs,
                  run.arrivedMs, run.name, run.skeleton)
            .run();
        // A run without a name keeps its entry but does not compete for a best round.
        if (!run.skeleton.empty()) {
            refreshBest(run.skeleton, {seq, run.player, run.skeleton, true, r.mode, *v.category, v.day});
        }
    }

    // The name's best round again on each board its listed round is on.
    void refreshBest(const std::string& skeleton, const Owned& at) {
        // Rename passes the old skeleton, which is empty if the run had no name until now.
        if (skeleton.empty()) return;
        const bool keep = !banned(skeleton);
        for (const BoardScope& scope : BoardScopesOf(at.mode, at.category, at.day)) {
            // The old best is dropped on every scope before a new one is added, so a round that
            // was renamed, hidden or discarded cannot linger. For a banned name the work stops at
            // the drop.
            statements_->dropBest.with(scope.key, skeleton).run();
            if (!keep) continue;
            statements_->addBest
                .with(scope.key, skeleton, at.mode, CategoryName(at.category), scope.day, scope.cleanOnly)
                .run();
        }
    }

    // The schema the file has: PRAGMA user_version, or for a file made
    // before the stamp moved there, board_meta's (0 for a new file).
    int storedSchema() {
        Statement stamp(db_, "PRAGMA user_version");
        stamp.step();
        const int64_t version = stamp.integer(0);
        stamp.done();
        // SQLite reports 0 for a file that was never stamped, so 0 alone does not tell a new file
        // from an old one; the tables decide below.
        if (version != 0) return static_cast<int>(version);
        Statement tables(db_, "SELECT name FROM sqlite_master WHERE type = 'table'");
        bool any = false;
        bool meta = false;
        while (tables.step()) {
            any = true;
            meta = meta || tables.text(0) == "board_meta";
        }
        if (!any) return 0;
        if (!meta) throw StoreError("the board's store " + path_ + " is not a board's store, or was made by an " +
                                    "earlier board whose runs this one cannot take: move it aside, or give another " +
                                    "--data folder");
        Statement get(db_, "SELECT value FROM board_meta WHERE key = 'schema'");
        const std::string text = get.step() ? get.text(0) : "";
        get.done();
        // Only one to six digits reach stoi, so it can neither throw nor overflow: "12" gives 12,
        // while "", "1a" and "1234567" give -1. A stamp of "0" is refused as well, since a file
        // with tables is not new.
        const int stamped = text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6
                                ? -1
                                : std::stoi(text);
        if (stamped <= 0) throw StoreError("the board's store " + path_ + " has no schema version it can read");
        return stamped;
    }

    // Each migration the file lacks, in order, in a transaction of its own
    // that takes the write lock first: two boards opening one file at once
    // apply each step once.
    void migrate() {
        // Each pass applies one migration and commits, and the next reads the version again, as
        // another board may have moved it on meanwhile. From version 3 with steps 4 and 5 to come
        // there are three passes, the last finding nothing to do.
        for (;;) {
            execute("BEGIN IMMEDIATE");
            try {
                const int version = storedSchema();
                if (version > storeSchema) {
                    throw StoreError("the board's store " + path_ + " has schema " + std::to_string(version) +
                                     ", made by a newer board; this one keeps schema " + std::to_string(storeSchema) +
                                     ": run the newer board, or give another --data folder");
                }
                if (version != 0 && version < oldestMigratedSchema) {
                    throw StoreError("the board's store " + path_ + " has schema " + std::to_string(version) +
                                     ", too old to bring forward: move it aside, or give another --data folder");
                }
                const StoreMigration* next = nullptr;
                // Takes the first migration above the file's version, so the list must be in
                // rising order or a step would be skipped.
                for (const StoreMigration& m : StoreMigrations()) {
                    if (m.version > version) {
                        next = &m;
                        break;
                    }
                }
                if (next == nullptr) {
                    // Runs at each opening with a fresh random value, but daySecret_ is set from
                    // what is read back, in case the file already keeps a secret.
                    Statement(db_, store_sql::addDaySecret).with(RandomHex(32)).run();
                    Statement meta(db_, store_sql::readMeta);
                    while (meta.step()) {
                        if (meta.text(0) == "day_secret") daySecret_ = meta.text(1);
                    }
                    execute("COMMIT");
                    return;
                }
                execute(next->sqlite);
                execute(("PRAGMA user_version = " + std::to_string(next->version)).c_str());
                // Kept for boards before the stamp moved, so that they refuse the file by its number.
                Statement(db_, store_sql::setSchemaStamp).with(std::to_string(next->version)).run();
                execute("COMMIT");
            } catch (...) {
                // Called directly and with its result ignored, so that a failing rollback cannot
                // replace the error that is being passed on.
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
    }

    // For fixed SQL, possibly several statements in one text, whose rows are not needed. SQLite
    // allocates the error text, which is copied and then freed before the throw.
    void execute(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error != nullptr ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("SQLite: " + message);
        }
    }

    std::string path_;
    sqlite3* db_ = nullptr;
    std::string daySecret_;
    // Optional because it can be built only after migrate() and must be emptied before the
    // connection is closed.
    std::optional<Statements> statements_;
};

} // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) { return std::make_unique<SqliteStore>(path); }
