// Where the board keeps its tickets, runs and listed rounds: one interface,
// kept by SQLite (the default, a file in the board's data folder) or by
// PostgreSQL (for several front ends and workers sharing one database).
// Every query is a prepared statement. An object is one connection, used by
// one thread at a time: each worker and the HTTP thread open their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// A failure of the store itself (a lost connection, a full disk): the request
// or the job at hand fails, and nothing half done is kept.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class RunStatus { pending, verified, refused };
enum class Category { live, open };

struct Ticket {
    std::string id;
    int64_t issuedMs = 0;
    std::string day; // YYYY-MM-DD, UTC
};

struct Submission {
    std::string name; // "" until the player names it: listed only then
    std::string run;
    std::optional<int64_t> claimedScore;
    std::string ticket; // "" without one
    std::optional<int64_t> round; // the one round of the run to list; all of them without
    int64_t arrivedMs = 0;
    std::string secretHash; // of the secret that names or discards the run
};

// A pending run claimed by a worker until leaseUntilMs; only the holder of
// leaseToken may finish it.
struct Job {
    int64_t id = 0;
    std::string run;
    std::optional<int64_t> claimedScore;
    std::optional<int64_t> ticketIssuedMs; // for a ticket the board issued
    std::string ticketDay;
    std::optional<int64_t> round; // as submitted
    int64_t arrivedMs = 0;
    int attempts = 0; // this claim included
    std::string leaseToken;
};

struct Round {
    std::string mode; // "arcade" or "simulation"
    int64_t score = 0;
    int64_t bestTrick = 0;
    int64_t boosts = 0;
    bool master = false;
    int64_t delay = 0;
    int64_t endMs = 0;
    int64_t index = 0; // in its run, from 0
    bool operator==(const Round&) const = default;
};

struct Verdict {
    RunStatus status = RunStatus::refused;
    std::string reason;
    Category category = Category::open;
    std::string day; // the day's board it counts for, or ""
    int64_t endMs = 0;
    std::vector<Round> rounds; // those to list
};

struct RunView {
    int64_t id = 0;
    std::string name;
    std::string run;
    RunStatus status = RunStatus::pending;
    std::string reason;
    Category category = Category::open;
    std::string day;
    int64_t arrivedMs = 0;
    std::vector<Round> rounds;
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
    std::string name;
    int64_t score = 0;
    int64_t bestTrick = 0;
    int64_t id = 0;
    std::string run;
    int64_t whenMs = 0;
};

class Store {
public:
    virtual ~Store() = default;
    virtual void AddTicket(const Ticket& ticket) = 0;
    // Keeps the submission durably (on the disk, or committed by the
    // database) before it returns its id. A ticket times one attempt: every
    // run sent during it (a game's run as it grows, round by round) has it.
    virtual int64_t Submit(const Submission& submission) = 0;
    // Claims the oldest pending run whose lease has run out (never leased,
    // or its worker died), for leaseMs from nowMs.
    virtual std::optional<Job> Claim(int64_t nowMs, int64_t leaseMs, const std::string& leaseToken) = 0;
    // Records the verdict and lists its rounds in one step, only while the
    // job is pending and still held by this lease; false when it was not.
    virtual bool Finish(const Job& job, const Verdict& verdict) = 0;
    // Gives the job back, still pending and with its lease cleared, to be
    // claimed again from notBeforeMs (a failed verifier's next try waits),
    // only while this lease holds it; false when it did not.
    virtual bool Postpone(const Job& job, int64_t notBeforeMs) = 0;
    virtual std::optional<RunView> Run(int64_t id) = 0;
    virtual std::vector<BoardEntry> Board(const BoardQuery& query) = 0;
    // Names the submission and the rounds it listed, or removes them all, for
    // the holder of its secret; false when no run has this id and secret.
    virtual bool Rename(int64_t id, const std::string& secretHash, const std::string& name) = 0;
    virtual bool Discard(int64_t id, const std::string& secretHash) = 0;
};

// "sqlite:PATH" or a "postgresql://..." address: opens a new connection and
// makes the tables when they are missing. Throws StoreError.
std::unique_ptr<Store> OpenStore(const std::string& location);
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
std::unique_ptr<Store> OpenPostgresStore(const std::string& address);

const char* StatusName(RunStatus status);
const char* CategoryName(Category category);
