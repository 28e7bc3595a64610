/*
 * Decides whether a run fits in the queue and, if not, how long its sender should wait. CheckWork
 * adds the run's work to what is pending for its address and for all, and turns the excess into
 * seconds at the drain rate it is given. QueueDrain derives a rate from samples of the pending
 * total; its mutex guards the samples and the running sum of added work.
 */
#include "board/work_bounds.h"

#include <algorithm>
#include <cmath>

int64_t RunWorkMs(int64_t runEndMs) { return std::max(runEndMs, leastRunWorkMs); }

namespace {

// The work pending from a load's sum and count: each run at least its least work.
int64_t PendingWorkMs(int64_t ms, int64_t runs) { return std::max(ms, runs * leastRunWorkMs); }

std::string Minutes(int64_t ms) { return std::to_string(ms / 60000) + " emulated minutes"; }

} // namespace

std::optional<WorkRefusal> CheckWork(const Store::PendingLoad& load, int64_t runEndMs, const WorkBounds& bounds,
                                     double drainMsPerSecond) {
    const int64_t work = RunWorkMs(runEndMs);
    // Zero or less fits, so a bound may be filled exactly. With 230 minutes pending, a 20-minute
    // run and a bound of 240, the excess is 10 minutes.
    const int64_t addressOver = PendingWorkMs(load.addressMs, load.addressRuns) + work - bounds.addressMs;
    const int64_t totalOver = PendingWorkMs(load.totalMs, load.totalRuns) + work - bounds.totalMs;
    if (addressOver <= 0 && totalOver <= 0) return std::nullopt;
    // Until that much of the queue is verified, at the rate it drains.
    const auto secondsFor = [drainMsPerSecond](int64_t overMs) {
        const double rate = drainMsPerSecond > 0 ? drainMsPerSecond : QueueDrain::guessMsPerSecond;
        // Rounded up and held between a second and an hour: 600000 ms over, at 300000 ms per
        // second, gives 2.
        return std::clamp<int64_t>(static_cast<int64_t>(std::ceil(static_cast<double>(overMs) / rate)), 1, 3600);
    };
    WorkRefusal refusal;
    if (addressOver > 0) {
        refusal.status = 429;
        refusal.retryAfterSeconds = secondsFor(addressOver);
        refusal.message = "this address has as many runs waiting to be verified as one address may (" +
                          Minutes(bounds.addressMs) + "); try again in " + std::to_string(refusal.retryAfterSeconds) +
                          " s";
    } else {
        refusal.status = 503;
        refusal.retryAfterSeconds = secondsFor(totalOver);
        refusal.message = "the board has as many runs waiting to be verified as it takes (" + Minutes(bounds.totalMs) +
                          "); try again in " + std::to_string(refusal.retryAfterSeconds) + " s";
    }
    return refusal;
}

void QueueDrain::Look(int64_t nowMs, int64_t pendingMs) {
    const std::lock_guard lock(mutex_);
    if (!samples_.empty() && nowMs < samples_.back().atMs) samples_.clear(); // the clock went back
    // Each sample holds the running sum, so two samples' difference is the work added between
    // them.
    samples_.push_back({nowMs, pendingMs, added_});
    while (samples_.size() > 1 && nowMs - samples_.front().atMs > windowMs) samples_.pop_front();
    while (samples_.size() > 1000) samples_.pop_front();
}

void QueueDrain::Added(int64_t workMs) {
    const std::lock_guard lock(mutex_);
    added_ += workMs;
}

double QueueDrain::MsPerSecond() {
    const std::lock_guard lock(mutex_);
    if (samples_.size() < 2) return guessMsPerSecond;
    const Sample& first = samples_.front();
    const Sample& last = samples_.back();
    const int64_t elapsedMs = last.atMs - first.atMs;
    // Runs other front ends added look like work undone: the figure is low, never high.
    const int64_t drained = first.pendingMs + (last.addedMs - first.addedMs) - last.pendingMs;
    // Pending work falling from 3000000 to 2400000 while 600000 was added means 1200000 drained;
    // over 10000 ms that is 120000 per second.
    if (elapsedMs < 1000 || drained <= 0) return guessMsPerSecond;
    return static_cast<double>(drained) * 1000.0 / static_cast<double>(elapsedMs);
}
