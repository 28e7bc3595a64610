// A worker's leases on the runs it verifies: whose they are (a token is
// OWNER/RANDOM), and keeping one while its verifier runs, so that a lease
// can be short and a dead worker's run is taken again soon.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "board/clock.h"
#include "board/store.h"

// The owner of a board that serves and verifies on its own SQLite file: the
// same at each start on that file, so that at its start it can take back
// the leases it held when it was killed. Letters, digits and dashes.
std::string EmbeddedLeaseOwner(const std::string& storeLocation);
// Any other worker's process: its host, its pid and a random part.
std::string ProcessLeaseOwner();
// A new token of the owner's.
std::string LeaseTokenOf(const std::string& owner);

// Renews a job's lease every renewEveryMs, to the board's clock plus leaseMs,
// from a thread of its own, on the worker's store connection: the worker
// leaves that connection alone until Stop.
class LeaseKeeper {
public:
    LeaseKeeper(Store& store, Job job, BoardClock clock, int64_t leaseMs, int64_t renewEveryMs);
    LeaseKeeper(const LeaseKeeper&) = delete;
    LeaseKeeper& operator=(const LeaseKeeper&) = delete;
    ~LeaseKeeper();
    // Stops renewing, and gives the store back to the worker: false when a
    // renewal found the job no longer the worker's (its lease ran out and
    // another took it, or it was finished).
    bool Stop();

private:
    void keep();

    Store& store_;
    const Job job_;
    const BoardClock clock_;
    const int64_t leaseMs_;
    const int64_t renewEveryMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    bool lost_ = false;
    std::thread thread_;
};
