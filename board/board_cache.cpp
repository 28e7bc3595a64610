/*
 * Keeps answered board reads in a map under one mutex, each with the time from which it is no
 * longer served. Find treats an expired entry as absent but leaves it in place; Keep clears the
 * expired ones out only when a new key meets a full map.
 */
#include "board/board_cache.h"

#include <algorithm>

std::string CacheKeyOf(const BoardQuery& query) { return BoardKeyOf(query) + "/" + std::to_string(query.limit); }

std::optional<std::string> BoardCache::Find(const std::string& key, int64_t nowMs) {
    const std::lock_guard lock(mutex_);
    const auto it = kept_.find(key);
    if (it == kept_.end() || nowMs >= it->second.untilMs) return std::nullopt;
    return it->second.body;
}

void BoardCache::Keep(const std::string& key, const std::string& body, int64_t nowMs) {
    if (keepMs_ <= 0 || capacity_ == 0) return;
    const std::lock_guard lock(mutex_);
    if (kept_.size() >= capacity_ && !kept_.contains(key)) {
        std::erase_if(kept_, [nowMs](const auto& entry) { return nowMs >= entry.second.untilMs; });
        // Still full of live answers: the one that would go first goes now.
        if (kept_.size() >= capacity_) {
            kept_.erase(std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
                return a.second.untilMs < b.second.untilMs;
            }));
        }
    }
    // A key already kept gets the new body and a new time: kept at 5000 for 1000 ms, it is served
    // through 5999.
    kept_[key] = {nowMs + keepMs_, body};
}

void BoardCache::Clear() {
    const std::lock_guard lock(mutex_);
    kept_.clear();
}

size_t BoardCache::size() {
    const std::lock_guard lock(mutex_);
    return kept_.size();
}
