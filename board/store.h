// Where the board keeps its tickets, runs, names and listed rounds: one
// interface, kept by SQLite (the default, a file in the board's data folder)
// or by PostgreSQL (for several front ends and workers sharing one database).
// Every query is a prepared statement. An object is one connection, used by
// one thread at a time: each worker and the HTTP thread open their own.
// The stores only keep and find; what a fact means (live or open, the words
// a player reads) is decided in board_rules and the judge.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A failure of the store itself (a lost connection, a full disk, a store of
// another version): the request or the job at hand fails, and nothing half
// done is kept.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class RunStatus { pending, verified, refused };
enum class Category { live, open };

// The reasons Finish refuses a round for on its own: its ride (the state of
// the ride frame by frame) was listed before.
inline constexpr const char* copyReason = "this ride is a copy of a round another player sent first";
inline constexpr const char* sentBeforeReason = "this ride was sent before: it is listed once";

struct GameTicket {
    std::string id; // 32 hex digits, 128 random bits
    int64_t issuedMs = 0;
    int64_t expiresMs = 0;
    int64_t clock = 0; // the clock its game runs with
    std::string day;   // the day whose ride it is (YYYY-MM-DD), "" for a free game
};

struct RoundTicket {
    std::string id;
    std::string game; // its game ticket
    int64_t issuedMs = 0;
    int64_t expiresMs = 0;
};

// What the store found of a submission's tickets when it arrived.
enum class TicketState {
    none,      // none was sent
    unknown,   // never issued, or expired and deleted
    otherGame, // a game ticket that served another run; a round ticket of another game
    used,      // a round ticket that already came with a round
    valid,
};

struct Submission {
    std::string id;       // the run's public id: random, unguessable
    std::string name;     // "" until the player names it: listed only then
    std::string skeleton; // of the name, which the player must own
    std::string run;      // the canonical run's link fragment (after "#run=")
    std::string runHead;  // a hash of the run's head lines: what binds a game ticket
    int64_t runEndMs = 0; // from the run's end line
    std::optional<int64_t> claimedScore;
    std::string gameTicket; // "" without one
    std::string roundTicket;
    int64_t round = 0; // the one round of the run to list
    int64_t arrivedMs = 0;
    std::string secretHash; // of the secret that names or discards the run
    std::string playerHash; // of the player's key
    std::string addressKey; // a keyed hash of the client's address (never the address): its share of the queue
};

// nameBanned: the name's skeleton was banned by the board's operator.
enum class SubmitResult { accepted, nameTaken, nameBanned };

// A pending run claimed by a worker until leaseUntilMs; only the holder of
// leaseToken may finish it.
struct Job {
    int64_t id = 0;
    std::string run;
    int64_t runEndMs = 0;
    std::optional<int64_t> claimedScore;
    int64_t round = 0;
    int64_t arrivedMs = 0;
    TicketState game = TicketState::none;
    int64_t gameClock = 0; // when game is valid
    std::string gameDay;   // when game is valid: "" for a free game
    TicketState roundTicket = TicketState::none;
    int64_t roundIssuedMs = 0; // when roundTicket is valid
    int attempts = 0;          // this claim included
    std::string leaseToken;
    std::string publicId; // the run's id, as its page and the log name it
};

// Times in emulated microseconds.
struct Round {
    int64_t index = 0; // in its run, from 0
    std::string mode;  // "arcade" or "simulation"
    int64_t score = 0;
    int64_t bestTrick = 0;
    int64_t boosts = 0;
    bool master = false;
    int64_t delay = 0;
    int64_t startUs = 0;
    int64_t endUs = 0;
    std::string ending; // "crash", "esc" or "cut"
    int64_t reachedUs = 0;
    std::string ride;
    bool operator==(const Round&) const = default;
    bool clean() const { return boosts == 0 && !master && delay == 0; }
};

struct Verdict {
    RunStatus status = RunStatus::refused;
    std::string reason;               // why it was refused, or why its round is on no board
    std::optional<Category> category; // set when its round is listed
    std::string openReason;           // why it is open, in a player's words
    std::string day;                  // the day's board it counts for, or ""
    int64_t endMs = 0;
    std::vector<Round> rounds;     // all of the run's, to be watched
    std::optional<int64_t> listed; // the index of the round to list
};

struct RunView {
    std::string id;
    std::string name;
    std::string run;
    std::string secretHash;
    std::string playerHash;
    RunStatus status = RunStatus::pending;
    std::string reason;
    std::optional<Category> category;
    std::string openReason;
    std::string day;
    int64_t arrivedMs = 0;
    std::vector<Round> rounds;
    std::optional<int64_t> listed; // the round it lists (verified, not a copy), named or not
    bool hidden = false;           // taken off the boards by the board's operator
};

struct BoardQuery {
    std::string mode = "arcade";
    std::string day; // "" for all days
    Category category = Category::live;
    bool cleanOnly = true;
    int limit = 50;
};

struct BoardEntry {
    int rank = 0;
    std::string id;
    std::string name;
    int64_t score = 0;
    int64_t bestTrick = 0;
    int64_t reachedUs = 0;
    Category category = Category::open;
    int64_t whenMs = 0;
};

// A listed round's places on the boards it is on: its category's, its mode's,
// of any rules or clean only as it is; on all days and on its day's.
struct Place {
    int64_t all = 0;
    std::optional<int64_t> day;
};

enum class OwnResult { done, noSuchRun, notThePlayers, nameTaken, nameBanned };

class Store {
public:
    virtual ~Store() = default;
    // The secret the day's clock is worked out under: made once by the first
    // board to open the store, the same for all that share it.
    virtual std::string DaySecret() = 0;
    // Keeps a ticket; deletes those expired by nowMs.
    virtual void AddGameTicket(const GameTicket& ticket, int64_t nowMs) = 0;
    // False when its game ticket is unknown or expired at nowMs.
    virtual bool AddRoundTicket(const RoundTicket& ticket, int64_t nowMs) = 0;
    // Keeps the submission durably (on the disk, or committed by the
    // database) before it returns, in one step with what it does to its
    // tickets (a game ticket is bound to the first run head it serves, a
    // round ticket is used) and to its name (the first player to give a name
    // owns it; nameTaken, and nothing kept, when another player does).
    virtual SubmitResult Submit(const Submission& submission) = 0;
    // Claims the pending run of least fair-queueing key whose lease has run
    // out (never leased, or its worker died), for leaseMs from nowMs. The key
    // is kept at Submit: the largest key of the address's pending runs (or
    // the arrival, when later) plus the run's emulated length, so one
    // address's many long runs do not hold another's short one.
    virtual std::optional<Job> Claim(int64_t nowMs, int64_t leaseMs, const std::string& leaseToken) = 0;
    // Records the verdict and lists its round in one step, only while the
    // job is pending and still held by this lease; false when it was not. A
    // round whose ride was listed before is refused instead (copyReason, or
    // sentBeforeReason for the same player).
    virtual bool Finish(const Job& job, const Verdict& verdict) = 0;
    // Gives the job back, still pending and with its lease cleared, to be
    // claimed again from notBeforeMs (a failed verifier's next try waits),
    // only while this lease holds it; false when it did not.
    virtual bool Postpone(const Job& job, int64_t notBeforeMs) = 0;
    virtual std::optional<RunView> Run(const std::string& id) = 0;
    virtual std::vector<BoardEntry> Board(const BoardQuery& query) = 0;
    // Where the run's listed round stands; nullopt when it lists none under a name.
    virtual std::optional<Place> PlaceOf(const std::string& id) = 0;
    // Names the run and its listed round, or removes them, for the holder of
    // its secret who is its player.
    virtual OwnResult Rename(const std::string& id, const std::string& secretHash, const std::string& playerHash,
                             const std::string& name, const std::string& skeleton) = 0;
    virtual OwnResult Discard(const std::string& id, const std::string& secretHash, const std::string& playerHash) = 0;

    // True when the store answers (a trivial query); never throws.
    virtual bool Healthy() = 0;
    // Runs by status: "pending", "verified", "refused" (each there, 0 when none).
    virtual std::map<std::string, int64_t> QueueCounts() = 0;
    // Extends the lease of a job still held by its token to nowMs + leaseMs;
    // false when it is no longer held.
    virtual bool RenewLease(const Job& job, int64_t nowMs, int64_t leaseMs) = 0;
    // Clears every lease whose token starts with owner + "/" (an embedded
    // board's own, at its start); returns how many.
    virtual int64_t ReleaseLeases(const std::string& owner) = 0;
    // Pending work: the emulated milliseconds of the pending runs from one
    // address key, and of all.
    struct PendingLoad {
        int64_t addressMs = 0;
        int64_t addressRuns = 0;
        int64_t totalMs = 0;
        int64_t totalRuns = 0;
    };
    virtual PendingLoad Pending(const std::string& addressKey) = 0;
    // Moderation: a hidden run is on no board and its page says it was taken
    // off; a banned name (by its skeleton) can be given to no run, and runs
    // under it leave the boards. False when no such run.
    virtual bool SetHidden(const std::string& id, bool hidden) = 0;
    virtual void BanName(const std::string& skeleton) = 0;
    // SQLite's online backup into a new file (whole or not at all);
    // PostgreSQL throws StoreError ("use pg_dump").
    virtual void Backup(const std::string& path) = 0;
};

// "sqlite:PATH" or a "postgresql://..." address: opens a new connection,
// makes the tables when the store is new and brings an older schema forward,
// one migration at a time. A store of a newer schema, or not a board's, is
// refused with a StoreError saying so, and left as it is.
std::unique_ptr<Store> OpenStore(const std::string& location);
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
std::unique_ptr<Store> OpenPostgresStore(const std::string& address);

// The schema this board keeps, as its stores record it.
inline constexpr int storeSchema = 4;

const char* StatusName(RunStatus status);
const char* CategoryName(Category category);
const char* TicketStateName(TicketState state);
TicketState TicketStateOf(const std::string& name);
// A board, named "MODE/CATEGORY/DAY|all/clean|any", and what it takes.
struct BoardScope {
    std::string key;
    std::string day; // "" for all days
    bool cleanOnly = false;
};
// The boards a round of this mode, category and day ("" for none) may be on:
// of all days and of its day, of any rules and clean only.
std::vector<BoardScope> BoardScopesOf(const std::string& mode, Category category, const std::string& day);
std::string BoardKeyOf(const BoardQuery& query);
