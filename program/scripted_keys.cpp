#include "program/scripted_keys.h"

#include <algorithm>

#include "pc/keyboard.h"
#include "pc/machine_profile.h"

namespace {

template <typename Keys>
void takeDue(const Keys& script, size_t& next, int64_t firstRefresh, int64_t lastRefresh,
             std::vector<ArrivingKey>& keys) {
    const int64_t lastNs = RefreshNs(lastRefresh);
    // The keys of one scan-out enter the buffer together, and no more than
    // it holds ever can: those past that are dropped as a full buffer drops
    // them, without being held on the way (a script of millions of keys at
    // one time would otherwise be copied whole).
    size_t handed = 0;
    while (next < script.size() && script[next].ns <= lastNs) {
        const ScheduledKey& k = script[next++];
        if (handed++ >= keyBufferSize) continue;
        const int64_t refresh = std::max(firstRefresh, RefreshAtOrAfter(k.ns));
        keys.push_back({k.key, RefreshNs(refresh)});
    }
}

} // namespace

void TakeDueScriptedKeys(const std::deque<ScheduledKey>& script, size_t& next, int64_t firstRefresh,
                         int64_t lastRefresh, std::vector<ArrivingKey>& keys) {
    takeDue(script, next, firstRefresh, lastRefresh, keys);
}

void TakeDueScriptedKeys(const std::vector<ScheduledKey>& script, size_t& next, int64_t firstRefresh,
                         int64_t lastRefresh, std::vector<ArrivingKey>& keys) {
    takeDue(script, next, firstRefresh, lastRefresh, keys);
}

ScriptedKeys::ScriptedKeys(HostServices& inner, std::deque<ScheduledKey> keys)
    : ServicesWrapper(inner), keys_(std::move(keys)) {}

void ScriptedKeys::Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                           std::vector<ArrivingKey>& keys) {
    TakeDueScriptedKeys(keys_, next_, firstRefresh, lastRefresh, keys);
    ignored_.clear();
    inner().Refresh(firstRefresh, lastRefresh, atNs, card, ignored_);
    for (const ArrivingKey& key : ignored_)
        if (holding_ || key.key == KeyText(1, keyEsc)) stopped_ = true;
}

bool ScriptedKeys::KeysMayCome() {
    if (next_ < keys_.size() || toTheEnd_) return true;
    holding_ = hold_;
    return holding_;
}
