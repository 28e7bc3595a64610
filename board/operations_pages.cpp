/*
 * Answers the two operator paths and leaves others to the caller by returning nullopt, checking
 * the path before the method so that 405 is given for its own addresses alone.
 */
#include "board/operations_pages.h"

#include <cstdio>

#include "board/metrics.h"

namespace {

constexpr int64_t queueCacheMs = 1000;

ApiResponse Text(int status, std::string body, const char* type = "text/plain; charset=utf-8") {
    ApiResponse r;
    r.status = status;
    r.body = std::move(body);
    r.contentType = type;
    return r;
}

} // namespace

std::optional<ApiResponse> OperationsPages::Answer(const std::string& method, const std::string& path) {
    if (path != "/healthz" && path != "/metrics") return std::nullopt;
    if (method != "GET" && method != "HEAD") return ErrorResponse(405, "use GET");
    if (path == "/healthz") {
        return store_.Healthy() ? Text(200, "ok\n") : Text(503, "the store does not answer\n");
    }
    return Text(200, Metrics().Render(queueCounts()), "text/plain; version=0.0.4; charset=utf-8");
}

std::map<std::string, int64_t> OperationsPages::queueCounts() {
    // One caller asks the store while the others wait for its answer.
    const std::lock_guard lock(queueMutex_);
    const int64_t now = clock_();
    // Counts asked at 5000 serve until 5999. If the clock steps back, now is less than
    // queueAskedMs_ and the store is asked again.
    if (queueAsked_ && now >= queueAskedMs_ && now - queueAskedMs_ < queueCacheMs) return queue_;
    try {
        queue_ = store_.QueueCounts();
    } catch (const StoreError& e) {
        Metrics().CountStoreError();
        std::fprintf(stderr, "farrowick-board: %s\n", e.what());
        queue_.clear(); // the series are left out while the store does not answer
    }
    // Set after a failure too, so the emptied counts are also served for a second before the next
    // try.
    queueAsked_ = true;
    queueAskedMs_ = now;
    return queue_;
}
