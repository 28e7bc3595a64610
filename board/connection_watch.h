// Bounds on the connections of the board's port that the library's idle
// timeout cannot give: at most so many connections from one address at once,
// and a deadline for each request to arrive whole. The idle timeout starts
// again with every byte, so a client trickling a byte a second would keep
// its connection for ever; here a request's time runs from the connection's
// start, or from its previous answer, whatever it sends. While three
// quarters of the connections are in use (many clients, or an attack from
// many addresses) the deadline is shorter, and a connection beyond the limit
// takes the place of the one that has waited longest for its request: the
// slow give way to the quick. An IPv6 client counts by its /64, which one
// holder has whole. The sockets over their time are shut down (by a thread
// of the watch's own); the library then closes them as it closes any
// connection its client ended.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "board/client_address.h"

struct WatchedConnection;

class ConnectionWatch {
public:
    struct Settings {
        int perAddress = 32;             // 0 for no cap
        int64_t requestMs = 10000;       // 0 for no deadline
        int connectionLimit = 4000;      // the library's own limit must leave room above it
        int64_t pressedRequestMs = 2000; // the deadline while the connections run short
    };
    // clock: steady milliseconds; exempt: addresses under no cap (the trusted
    // proxies, whose connections carry many clients' requests).
    ConnectionWatch(const Settings& settings, TrustedProxies exempt, std::function<int64_t()> clock);
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;
    ~ConnectionWatch();

    // A new connection's socket and peer. One over its address's cap is
    // shut down at once; it is still Closed like any other.
    WatchedConnection* Opened(int fd, const std::string& address);
    // Called before the library closes the socket: until this returns, the
    // socket is still the connection's.
    void Closed(WatchedConnection* connection);
    // The whole request has arrived: answering it is the board's own time.
    void Arrived(WatchedConnection* connection);
    // Its answer is done: the next request's time starts now.
    void Answered(WatchedConnection* connection);

    // Shuts down every connection whose request is past its deadline.
    void ShutOverdue();

private:
    Settings settings_;
    TrustedProxies exempt_;
    std::function<int64_t()> clock_;
    std::mutex mutex_;
    // Shuts c down (the lock held); it is closed later.
    void shut(WatchedConnection* c);

    std::unordered_set<WatchedConnection*> open_;
    // Those whose request is arriving, the longest waiting first: by the
    // order their time began in (the clock's milliseconds alone would tie).
    std::map<uint64_t, WatchedConnection*> waiting_;
    uint64_t nextOrder_ = 0;
    std::unordered_map<std::string, int> perAddress_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};
