// The queue's bounds: the pending work of one address and of all, counted
// in emulated time (a run of two hours is 120 minutes of work), not in
// submissions. A submission over a bound is refused whole, with the seconds
// after which it may be sent again, from how fast the queue drains.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "board/store.h"

struct WorkBounds {
    int64_t addressMs = 240 * 60000; // two of the longest runs
    int64_t totalMs = 2400 * 60000;
};

// A run counts at least this much: a flood of runs of a few seconds costs a
// verifier's start each, not nothing.
inline constexpr int64_t leastRunWorkMs = 60000;
// The work of a run of this emulated length.
int64_t RunWorkMs(int64_t runEndMs);

struct WorkRefusal {
    int status = 0; // 429 over the address's bound, 503 over the total
    int64_t retryAfterSeconds = 1;
    std::string message;
};

// nullopt when a run of runEndMs may join the pending load; drainMsPerSecond
// is how much pending work the workers verify in a second.
std::optional<WorkRefusal> CheckWork(const Store::PendingLoad& load, int64_t runEndMs, const WorkBounds& bounds,
                                     double drainMsPerSecond);

// How fast the queue drains, in emulated milliseconds verified each second,
// as one front end sees it: the pending total each time it looks, less the
// work it added between. Before it has seen the queue drain, it guesses.
class QueueDrain {
public:
    static constexpr double guessMsPerSecond = 5 * 60000; // five emulated minutes each second
    static constexpr int64_t windowMs = 60000;

    void Look(int64_t nowMs, int64_t pendingMs);
    void Added(int64_t workMs);
    double MsPerSecond();

private:
    struct Sample {
        int64_t atMs;
        int64_t pendingMs;
        int64_t addedMs; // the work added before it, all told
    };
    std::mutex mutex_;
    std::deque<Sample> samples_;
    int64_t added_ = 0;
};
