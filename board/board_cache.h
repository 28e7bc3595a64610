// Board reads (their JSON bodies) answered again from memory for a while, so that many readers
// of one board cost one query. Its keys are only the board's validated
// parameters (see CacheKeyOf), so the boards there are bound its size; it
// also keeps at most a fixed number of answers. Shared by the HTTP threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "board/store.h"

// The key of a board read: its mode, category, day, rules and length.
std::string CacheKeyOf(const BoardQuery& query);

class BoardCache {
public:
    // keepMs 0 keeps nothing.
    explicit BoardCache(int64_t keepMs, size_t capacity = 4096) : keepMs_(keepMs), capacity_(capacity) {}
    std::optional<std::string> Find(const std::string& key, int64_t nowMs);
    void Keep(const std::string& key, const std::string& body, int64_t nowMs);
    // Forgets every answer: a change that must show at once.
    void Clear();
    size_t size();

private:
    struct Kept {
        int64_t untilMs = 0;
        std::string body;
    };
    const int64_t keepMs_;
    const size_t capacity_;
    std::mutex mutex_;
    std::map<std::string, Kept> kept_;
};
