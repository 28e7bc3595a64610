/*
 * Counts the board's events and writes them out as Prometheus text. The counting methods add to
 * atomics with relaxed order, since no count guards other data. Render reads them one after
 * another while counting goes on, so its numbers may come from slightly different moments.
 * Metrics() hands its callers one shared object.
 */
#include "board/metrics.h"

#include <cinttypes>
#include <cstdio>

void BoardMetrics::CountAnswer(int status) {
    // The status is the index: 404 goes to slot 404, while 99, 600 or -1 go to slot 0. The range
    // is checked before the cast, which would turn -1 into a huge index.
    answers_[status >= 100 && status < 600 ? static_cast<size_t>(status) : 0].fetch_add(1, std::memory_order_relaxed);
}

void BoardMetrics::CountVerdict(bool verified) {
    (verified ? verified_ : refused_).fetch_add(1, std::memory_order_relaxed);
}

void BoardMetrics::ObserveVerification(double seconds) {
    // The strict > makes each bound inclusive, as le requires: 0.05 s stays in bucket 0, 0.07 s
    // goes to bucket 1, and 2000 s passes all twelve bounds into the extra last bucket.
    size_t bucket = 0;
    while (bucket < verifySecondsBounds.size() && seconds > verifySecondsBounds[bucket]) ++bucket;
    buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
    // Kept in whole microseconds, so 1.25 s adds 1250000; a zero or negative time adds nothing.
    verifyMicroseconds_.fetch_add(seconds > 0 ? static_cast<uint64_t>(seconds * 1e6) : 0, std::memory_order_relaxed);
}

void BoardMetrics::CountStoreError() { storeErrors_.fetch_add(1, std::memory_order_relaxed); }

void BoardMetrics::CountVerifierFailure() { verifierFailures_.fetch_add(1, std::memory_order_relaxed); }

namespace {

// The values must fit the format, strings as char pointers; text past 255 characters is cut,
// newline included.
void Line(std::string& out, const char* format, auto... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    out += text;
}

} // namespace

std::string BoardMetrics::Render(const std::map<std::string, int64_t>& queue) const {
    std::string out;
    out += "# HELP farrowick_board_queue_runs Runs kept by the store, by status.\n"
           "# TYPE farrowick_board_queue_runs gauge\n";
    for (const auto& [status, count] : queue) {
        Line(out, "farrowick_board_queue_runs{status=\"%s\"} %" PRId64 "\n", status.c_str(), count);
    }
    out += "# HELP farrowick_board_verdicts_total Verdicts recorded by this process's workers.\n"
           "# TYPE farrowick_board_verdicts_total counter\n";
    Line(out, "farrowick_board_verdicts_total{verdict=\"verified\"} %" PRIu64 "\n", verified_.load());
    Line(out, "farrowick_board_verdicts_total{verdict=\"refused\"} %" PRIu64 "\n", refused_.load());
    out += "# HELP farrowick_board_verifier_failures_total Verifier runs that failed (crashed, hung, over limits).\n"
           "# TYPE farrowick_board_verifier_failures_total counter\n";
    Line(out, "farrowick_board_verifier_failures_total %" PRIu64 "\n", verifierFailures_.load());
    out += "# HELP farrowick_board_verification_seconds Wall-clock seconds of each verification.\n"
           "# TYPE farrowick_board_verification_seconds histogram\n";
    // Prometheus buckets are cumulative, the stored ones are not: 2 and 3 in the first two are
    // written as 2 and 5. The final sum serves as both +Inf and the count, which must agree.
    uint64_t cumulative = 0;
    for (size_t i = 0; i < verifySecondsBounds.size(); ++i) {
        cumulative += buckets_[i].load();
        Line(out, "farrowick_board_verification_seconds_bucket{le=\"%g\"} %" PRIu64 "\n", verifySecondsBounds[i],
             cumulative);
    }
    cumulative += buckets_[verifySecondsBounds.size()].load();
    Line(out, "farrowick_board_verification_seconds_bucket{le=\"+Inf\"} %" PRIu64 "\n", cumulative);
    Line(out, "farrowick_board_verification_seconds_sum %.6f\n", static_cast<double>(verifyMicroseconds_.load()) / 1e6);
    Line(out, "farrowick_board_verification_seconds_count %" PRIu64 "\n", cumulative);
    out += "# HELP farrowick_board_http_responses_total HTTP answers, by status code.\n"
           "# TYPE farrowick_board_http_responses_total counter\n";
    for (size_t code = 0; code < answers_.size(); ++code) {
        const uint64_t n = answers_[code].load();
        if (n > 0) Line(out, "farrowick_board_http_responses_total{code=\"%zu\"} %" PRIu64 "\n", code, n);
    }
    out += "# HELP farrowick_board_store_errors_total Failures of the store (a lost connection, a full disk).\n"
           "# TYPE farrowick_board_store_errors_total counter\n";
    Line(out, "farrowick_board_store_errors_total %" PRIu64 "\n", storeErrors_.load());
    return out;
}

BoardMetrics& Metrics() {
    static BoardMetrics metrics;
    return metrics;
}
