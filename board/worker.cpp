#include "board/worker.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "board/board_rules.h"
#include "board/judge.h"
#include "board/lease.h"
#include "board/logfmt.h"
#include "board/metrics.h"

namespace {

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

// How the log names a job's run: by the id its page and --hide take.
std::string RunNameOf(const Job& job) { return job.publicId.empty() ? "#" + std::to_string(job.id) : job.publicId; }

// The verdict's line: what a run became, and what it cost.
void LogVerdict(const Job& job, const Verdict& verdict, double seconds) {
    LogfmtLine line("verdict");
    line.add("run", RunNameOf(job)).add("status", StatusName(verdict.status));
    if (verdict.status == RunStatus::verified) {
        line.add("listed", verdict.category ? CategoryName(*verdict.category) : "no");
        if (verdict.listed && *verdict.listed >= 0 && static_cast<size_t>(*verdict.listed) < verdict.rounds.size()) {
            line.add("score", verdict.rounds[static_cast<size_t>(*verdict.listed)].score);
        }
        if (!verdict.day.empty()) line.add("day", verdict.day);
    }
    if (!verdict.reason.empty()) line.add("reason", verdict.reason);
    line.seconds("seconds", seconds).add("attempts", job.attempts).Write();
}

// A job the worker no longer holds: its verdict is another worker's to give.
void LogLostLease(const Job& job) {
    LogfmtLine("lease").add("run", RunNameOf(job)).add("held", "no").add("attempts", job.attempts).Write();
}

} // namespace

int64_t RetryWaitMs(const WorkerSettings& settings, int attempt) {
    int64_t wait = settings.retryFirstMs;
    for (int i = 1; i < attempt && wait < settings.retryMostMs; ++i) wait *= settings.retryGrowth;
    return std::min(wait, settings.retryMostMs);
}

bool VerifyOnePending(Store& store, const WorkerSettings& settings, const BoardClock& clock, ForkServer* server) {
    static const std::string processOwner = ProcessLeaseOwner();
    const std::string& owner = settings.leaseOwner.empty() ? processOwner : settings.leaseOwner;
    const std::optional<Job> job = store.Claim(clock(), settings.leaseMs, LeaseTokenOf(owner));
    if (!job) return false;
    // The run's end line, read when it was taken, says how long it is: its
    // CPU limit is that of a run of that length.
    const int64_t budget = std::clamp<int64_t>(job->runEndMs, 0, longestRunMs);
    const auto started = std::chrono::steady_clock::now();
    ChildResult result;
    bool held = false;
    {
        LeaseKeeper keeper(store, *job, clock, settings.leaseMs,
                           settings.renewEveryMs > 0 ? settings.renewEveryMs : settings.leaseMs / 3);
        result = server != nullptr ? server->Verify(settings.verifier, job->run, budget)
                                   : VerifyInSandbox(settings.verifier, job->run, budget);
        held = keeper.Stop();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    Metrics().ObserveVerification(seconds);
    if (!held) {
        LogLostLease(*job);
        return true;
    }
    const auto overLimits = [&result] { return result.end == ChildEnd::overCpu || result.end == ChildEnd::overTime; };
    Judgement judgement = Judge(*job, result);
    // The verifier failed, not the run: over its limits too, since the game
    // replays a run well within the limits of its length.
    if (judgement.retry || overLimits()) {
        Metrics().CountVerifierFailure();
        const std::string why = PlainText(judgement.retry ? judgement.why : result.detail);
        if (job->attempts < settings.maxAttempts) {
            const int64_t wait = RetryWaitMs(settings, job->attempts);
            if (!store.Postpone(*job, clock() + wait)) {
                LogLostLease(*job);
                return true;
            }
            LogfmtLine("retry")
                .add("run", RunNameOf(*job))
                .add("attempts", job->attempts)
                .add("of", settings.maxAttempts)
                .add("wait", (wait + 999) / 1000)
                .add("reason", why)
                .seconds("seconds", seconds)
                .Write();
            return true;
        }
        if (judgement.retry) {
            judgement.verdict = Verdict{};
            judgement.verdict.reason = "the run could not be verified";
        }
        LogfmtLine("retry")
            .add("run", RunNameOf(*job))
            .add("attempts", job->attempts)
            .add("of", settings.maxAttempts)
            .add("reason", why)
            .add("next", "refused")
            .Write();
    }
    judgement.verdict.reason = PlainText(judgement.verdict.reason);
    if (!store.Finish(*job, judgement.verdict)) {
        LogLostLease(*job);
        return true;
    }
    // The store refuses a round whose ride was listed before: the count and
    // the log say what it kept.
    Verdict kept = judgement.verdict;
    if (kept.listed && !job->publicId.empty()) {
        try {
            if (const std::optional<RunView> view = store.Run(job->publicId);
                view && view->status == RunStatus::refused) {
                kept.status = RunStatus::refused;
                kept.reason = view->reason;
            }
        } catch (const StoreError&) {
            Metrics().CountStoreError(); // the verdict is kept; only its line is as the worker gave it
        }
    }
    Metrics().CountVerdict(kept.status == RunStatus::verified);
    LogVerdict(*job, kept, seconds);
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
    ForkServer verifier; // this worker's own, started at its first run
    // While the store fails, the worker waits longer each time (to 5 s), and
    // says so once, and once when it answers again.
    constexpr int longestFailureWaitMs = 5000;
    int failureWaitMs = 0;
    while (!stopping_) {
        bool worked = false;
        try {
            if (!store) store = OpenStore(location_);
            worked = VerifyOnePending(*store, settings_, clock_, &verifier);
            if (failureWaitMs > 0) LogfmtLine("worker").add("store", "back").Write();
            failureWaitMs = 0;
        } catch (const std::exception& e) {
            // A StoreError, or anything else: the job at hand is given up
            // (its lease runs out) and the worker goes on, connected again.
            if (dynamic_cast<const StoreError*>(&e) != nullptr) Metrics().CountStoreError();
            if (failureWaitMs == 0) LogfmtLine("worker").add("store", "failed").add("error", e.what()).Write();
            failureWaitMs = std::min(longestFailureWaitMs, std::max(settings_.idleWaitMs, failureWaitMs * 2));
            store.reset();
        }
        if (worked) continue;
        std::unique_lock lock(mutex_);
        if (stopping_) break;
        wake_.wait_for(lock, std::chrono::milliseconds(failureWaitMs > 0 ? failureWaitMs : settings_.idleWaitMs));
    }
}
