#include "board/worker.h"

#include <sys/random.h>

#include <chrono>
#include <cstdio>

#include "board/board_rules.h"
#include "board/judge.h"

namespace {

std::string LeaseToken() {
    unsigned char bytes[16] = {};
    if (::getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
        static std::atomic<uint64_t> counter{0};
        return "c" + std::to_string(RealTimeMs()) + "-" + std::to_string(++counter);
    }
    std::string token;
    for (const unsigned char b : bytes) {
        static const char digits[] = "0123456789abcdef";
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

} // namespace

int64_t LeaseMsOf(const WorkerSettings& settings) {
    return settings.leaseMs > 0 ? settings.leaseMs : LongestVerificationMs(settings.verifier, longestRunMs) + 60000;
}

bool VerifyOnePending(Store& store, const WorkerSettings& settings, const BoardClock& clock) {
    const std::optional<Job> job = store.Claim(clock(), LeaseMsOf(settings), LeaseToken());
    if (!job) return false;
    // The run's end line, read when it was taken, says how long it is: its
    // CPU limit is that of a run of that length.
    const int64_t budget = std::clamp<int64_t>(job->runEndMs, 0, longestRunMs);
    const ChildResult result = RunVerifier(settings.verifier, job->run, budget);
    Judgement judgement = Judge(*job, result);
    if (judgement.retry) {
        std::fprintf(stderr, "farrowick-board: run %lld, attempt %d: %s\n", static_cast<long long>(job->id),
                     job->attempts, judgement.why.c_str());
        // Left to its lease, to be claimed again later; refused only when
        // the verifier keeps failing on it.
        if (job->attempts < settings.maxAttempts) return true;
        judgement.verdict = Verdict{};
        judgement.verdict.reason = "the run could not be verified";
    }
    store.Finish(*job, judgement.verdict);
    return true;
}

WorkerPool::WorkerPool(std::string location, WorkerSettings settings, BoardClock clock, int count)
    : location_(std::move(location)), settings_(std::move(settings)), clock_(std::move(clock)) {
    for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerPool::Nudge() { wake_.notify_one(); }

void WorkerPool::work() {
    std::unique_ptr<Store> store;
    while (!stopping_) {
        bool worked = false;
        try {
            if (!store) store = OpenStore(location_);
            worked = VerifyOnePending(*store, settings_, clock_);
        } catch (const StoreError& e) {
            std::fprintf(stderr, "farrowick-board: a worker's store failed: %s\n", e.what());
            store.reset(); // connected again on the next round
        }
        if (worked) continue;
        std::unique_lock lock(mutex_);
        if (stopping_) break;
        wake_.wait_for(lock, std::chrono::milliseconds(settings_.idleWaitMs));
    }
}
