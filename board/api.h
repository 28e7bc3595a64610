// The board's HTTP API as plain calls: a request in, a response out, with
// the store and the clock passed in. The HTTP server (http_server.h) only
// carries requests here and answers back.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "board/board_cache.h"
#include "board/clock.h"
#include "board/store.h"
#include "board/work_bounds.h"

inline constexpr size_t bodyLimit = 64 * 1024;

struct ApiRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::string body;
    std::string address;   // the client's, for the rate of submissions
    std::string runSecret; // the header X-Run-Secret, which shows a run's text to its holder
};

struct ApiResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::map<std::string, std::string> headers;
};

// At most N events a minute from one address.
class RateLimit {
public:
    RateLimit(int perMinute, BoardClock clock) : perMinute_(perMinute), clock_(std::move(clock)) {}
    // 0 when allowed (and counted), or the seconds to wait.
    int64_t take(const std::string& address);

private:
    int perMinute_;
    BoardClock clock_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<int64_t>> events_;
    int64_t lastSweep_ = 0;
};

// Handle may be called from many threads at once: the store it is given must
// take calls from all of them (store_pool.h).
class Api {
public:
    // rate: submissions a minute from one address, 0 for no limit; onSubmitted
    // is called after each accepted submission (to wake the workers). A board
    // read is answered again from memory for boardCacheMs (many readers cost
    // one query; a new listing shows that much later). A submission that
    // would take the pending work of its address or of all over bounds is
    // refused.
    Api(Store& store, const BoardClock& clock, int rate, std::function<void()> onSubmitted = {},
        int64_t boardCacheMs = 0, WorkBounds bounds = {});
    ApiResponse Handle(const ApiRequest& request);

private:
    ApiResponse tickets(const ApiRequest& request);
    ApiResponse submit(const ApiRequest& request);
    // GET /api/runs/ID, and GET /api/runs/ID/run (its link) when link is set.
    ApiResponse run(const std::string& id, const ApiRequest& request, bool link);
    // POST /api/runs/ID/name and /api/runs/ID/discard, with the run's secret.
    ApiResponse own(const std::string& id, const std::string& action, const ApiRequest& request);
    ApiResponse board(const ApiRequest& request);

    Store& store_;
    BoardClock clock_;
    std::string daySecret_;
    RateLimit submissions_;
    RateLimit tickets_;
    std::function<void()> onSubmitted_;
    BoardCache boards_;
    WorkBounds bounds_;
    QueueDrain drain_;
};

ApiResponse ErrorResponse(int status, const std::string& message);
