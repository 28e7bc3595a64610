#include "board/worker.h"

#include <sys/random.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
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

// The verifier's words as a reason the stores take and a page can show: an
// ill-formed UTF-8 sequence or a control character becomes U+FFFD.
std::string PlainText(const std::string& text) {
    std::string plain;
    for (int32_t at = 0, size = static_cast<int32_t>(text.size()); at < size;) {
        const int32_t start = at;
        UChar32 c = 0;
        U8_NEXT(text.data(), at, size, c);
        if (c < 0 || u_iscntrl(c)) {
            plain += "\xef\xbf\xbd";
        } else {
            plain.append(text, static_cast<size_t>(start), static_cast<size_t>(at - start));
        }
    }
    return plain;
}

} // namespace

int64_t LeaseMsOf(const WorkerSettings& settings) {
    return settings.leaseMs > 0 ? settings.leaseMs : LongestVerificationMs(settings.verifier, longestRunMs) + 60000;
}

int64_t RetryWaitMs(const WorkerSettings& settings, int attempt) {
    int64_t wait = settings.retryFirstMs;
    for (int i = 1; i < attempt && wait < settings.retryMostMs; ++i) wait *= settings.retryGrowth;
    return std::min(wait, settings.retryMostMs);
}

bool VerifyOnePending(Store& store, const WorkerSettings& settings, const BoardClock& clock) {
    const std::optional<Job> job = store.Claim(clock(), LeaseMsOf(settings), LeaseToken());
    if (!job) return false;
    // The run's end line, read when it was taken, says how long it is: its
    // CPU limit is that of a run of that length.
    const int64_t budget = std::clamp<int64_t>(job->runEndMs, 0, longestRunMs);
    const ChildResult result = RunVerifier(settings.verifier, job->run, budget);
    const auto overLimits = [&result] { return result.end == ChildEnd::overCpu || result.end == ChildEnd::overTime; };
    Judgement judgement = Judge(*job, result);
    // The verifier failed, not the run: over its limits too, since the game
    // replays a run well within the limits of its length.
    if (judgement.retry || overLimits()) {
        const std::string why = judgement.retry ? judgement.why : result.detail;
        if (job->attempts < settings.maxAttempts) {
            const int64_t wait = RetryWaitMs(settings, job->attempts);
            std::fprintf(stderr, "farrowick-board: run %lld, try %d of %d: %s; tried again in %lld s\n",
                         static_cast<long long>(job->id), job->attempts, settings.maxAttempts, why.c_str(),
                         static_cast<long long>((wait + 999) / 1000));
            store.Postpone(*job, clock() + wait);
            return true;
        }
        std::fprintf(stderr, "farrowick-board: run %lld, try %d of %d: %s; refused\n", static_cast<long long>(job->id),
                     job->attempts, settings.maxAttempts, why.c_str());
        if (judgement.retry) {
            judgement.verdict = Verdict{};
            judgement.verdict.reason = "the run could not be verified";
        }
    }
    judgement.verdict.reason = PlainText(judgement.verdict.reason);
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
