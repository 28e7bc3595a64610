// The addresses an operator's tools ask: GET /healthz (200 "ok" while the
// store answers, 503 otherwise) and GET /metrics (metrics.h, in Prometheus's
// text format). The queue's counts are asked of the store at most once a
// second, however often /metrics is read.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "board/api.h"
#include "board/clock.h"
#include "board/store.h"

class OperationsPages {
public:
    OperationsPages(Store& store, BoardClock clock) : store_(store), clock_(std::move(clock)) {}
    // The answer when path is one of these addresses, else nullopt.
    std::optional<ApiResponse> Answer(const std::string& method, const std::string& path);

private:
    std::map<std::string, int64_t> queueCounts();

    Store& store_;
    BoardClock clock_;
    std::mutex queueMutex_;
    int64_t queueAskedMs_ = 0;
    bool queueAsked_ = false;
    std::map<std::string, int64_t> queue_;
};
