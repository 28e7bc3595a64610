// The workers: each claims a pending run, has it verified and records the
// verdict, one run at a time, on a store connection of its own. A claim is
// a short lease, renewed while the verifier runs: a worker that dies stops
// renewing, and its run is taken again once the lease runs out.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/clock.h"
#include "board/fork_server.h"
#include "board/store.h"
#include "board/verifier.h"

// A run the game refuses, or that stops with the game's own error, is refused
// at once. A verifier that fails (crashes, hangs, runs over its limits,
// answers what cannot be read) is tried again, each wait retryGrowth times
// the one before (10 s, 40 s, 160 s), and the run is refused after
// maxAttempts tries.
struct WorkerSettings {
    VerifierSettings verifier;
    int64_t leaseMs = 15000;  // how long a claim holds without being renewed
    int64_t renewEveryMs = 0; // 0: a third of the lease
    std::string leaseOwner;   // its leases' owner; "" for this process's own (ProcessLeaseOwner)
    int maxAttempts = 4;
    int64_t retryFirstMs = 10000;
    int retryGrowth = 4;
    int64_t retryMostMs = 60 * 60 * 1000;
    int idleWaitMs = 250;
};

// How long a run waits after its failed try number attempt (from 1).
int64_t RetryWaitMs(const WorkerSettings& settings, int attempt);

// Claims and verifies one pending run, through the worker's fork server
// (board/fork_server.h), or without one in a verifier's process of its own.
// Returns false when there was none.
bool VerifyOnePending(Store& store, const WorkerSettings& settings, const BoardClock& clock,
                      ForkServer* server = nullptr);

// Worker threads, each with its own connection to the store at location.
class WorkerPool {
public:
    WorkerPool(std::string location, WorkerSettings settings, BoardClock clock, int count);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();
    // Wakes the idle workers: a run was just submitted.
    void Nudge();

private:
    void work();

    std::string location_;
    WorkerSettings settings_;
    BoardClock clock_;
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::thread> threads_;
};
