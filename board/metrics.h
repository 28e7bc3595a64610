// The board's counters, for GET /metrics in Prometheus's text format. One
// set a process, shared by its HTTP threads and its workers: each count is
// an atomic, so counting never waits on a lock.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class BoardMetrics {
public:
    // The upper bounds of the verification histogram's buckets, in seconds.
    static constexpr std::array<double, 12> verifySecondsBounds = {0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10, 30, 60, 300, 1800};

    void CountAnswer(int status);
    void CountVerdict(bool verified);
    void ObserveVerification(double seconds);
    void CountStoreError();
    void CountVerifierFailure();

    // The text of /metrics; queue holds the runs of each status ("pending",
    // "verified", "refused") as the store counted them, empty when it could not.
    std::string Render(const std::map<std::string, int64_t>& queue) const;

private:
    // 100..599; others are counted as 0.
    std::array<std::atomic<uint64_t>, 600> answers_{};
    std::atomic<uint64_t> verified_{0};
    std::atomic<uint64_t> refused_{0};
    std::atomic<uint64_t> storeErrors_{0};
    std::atomic<uint64_t> verifierFailures_{0};
    std::array<std::atomic<uint64_t>, verifySecondsBounds.size() + 1> buckets_{};
    std::atomic<uint64_t> verifyMicroseconds_{0};
};

// The process's own.
BoardMetrics& Metrics();
