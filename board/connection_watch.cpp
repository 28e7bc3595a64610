#include "board/connection_watch.h"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>

struct WatchedConnection {
    int fd = -1;
    std::string address;  // as its cap counts it
    bool counted = false; // in its address's count
    int64_t sinceMs = 0;  // when its request's time began
    uint64_t order = 0;   // its place among the waiting
    bool shut = false;
};

namespace {

// How often the deadlines are looked at: a request may live this much longer.
constexpr auto watchTick = std::chrono::milliseconds(100);

// What an address counts as: an IPv6 address by its /64.
std::string CapKey(const std::string& address) {
    const std::optional<AddressRange> range = ParseAddressRange(address);
    if (!range || !range->v6) return address;
    std::string key = "v6:";
    for (size_t i = 0; i < 8; ++i) key += static_cast<char>(range->bytes[i]);
    return key;
}

} // namespace

ConnectionWatch::ConnectionWatch(const Settings& settings, TrustedProxies exempt, std::function<int64_t()> clock)
    : settings_(settings), exempt_(std::move(exempt)), clock_(std::move(clock)) {
    if (settings_.requestMs <= 0) return;
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            wake_.wait_for(lock, watchTick);
            lock.unlock();
            ShutOverdue();
            lock.lock();
        }
    });
}

ConnectionWatch::~ConnectionWatch() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    for (WatchedConnection* c : open_) delete c;
}

WatchedConnection* ConnectionWatch::Opened(int fd, const std::string& address) {
    auto* c = new WatchedConnection{fd, CapKey(address)};
    const std::lock_guard lock(mutex_);
    c->sinceMs = clock_(); // in the lock: the order of the waiting is the order of their times
    c->order = nextOrder_++;
    open_.insert(c);
    if (settings_.perAddress > 0 && !exempt_.Contains(address)) {
        int& count = perAddress_[c->address];
        if (count >= settings_.perAddress) {
            shut(c);
            return c;
        }
        ++count;
        c->counted = true;
    }
    waiting_.emplace(c->order, c);
    if (static_cast<int64_t>(open_.size()) > settings_.connectionLimit) shut(waiting_.begin()->second);
    return c;
}

void ConnectionWatch::shut(WatchedConnection* c) {
    ::shutdown(c->fd, SHUT_RDWR);
    c->shut = true;
    waiting_.erase(c->order);
}

void ConnectionWatch::Closed(WatchedConnection* c) {
    if (c == nullptr) return;
    {
        const std::lock_guard lock(mutex_);
        open_.erase(c);
        waiting_.erase(c->order);
        if (c->counted) {
            const auto it = perAddress_.find(c->address);
            if (it != perAddress_.end() && --it->second <= 0) perAddress_.erase(it);
        }
    }
    delete c;
}

void ConnectionWatch::Arrived(WatchedConnection* c) {
    if (c == nullptr) return;
    const std::lock_guard lock(mutex_);
    waiting_.erase(c->order);
}

void ConnectionWatch::Answered(WatchedConnection* c) {
    if (c == nullptr) return;
    const std::lock_guard lock(mutex_);
    waiting_.erase(c->order);
    c->sinceMs = clock_();
    c->order = nextOrder_++;
    if (!c->shut) waiting_.emplace(c->order, c);
}

void ConnectionWatch::ShutOverdue() {
    if (settings_.requestMs <= 0) return;
    const int64_t now = clock_();
    const std::lock_guard lock(mutex_);
    const bool pressed = static_cast<int64_t>(open_.size()) * 4 >= static_cast<int64_t>(settings_.connectionLimit) * 3;
    const int64_t deadline = pressed ? std::min(settings_.requestMs, settings_.pressedRequestMs) : settings_.requestMs;
    // The socket stays open (the library closes it after Closed, which waits
    // for this lock), so each fd here is still its connection's.
    while (!waiting_.empty() && now - waiting_.begin()->second->sinceMs >= deadline) shut(waiting_.begin()->second);
}
