// A key script played back (--keys FILE): its keys come in at their times,
// each at the first refresh at or after it. The script plays alone, on every
// host (the window, the page, headless): the player's own keys would change
// the run, so this is the one place where the host's keys are left out, but
// for Esc, which stops the replay.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "host_interface/host.h"
#include "run_format/key_script.h"

class ScriptedKeys : public ServicesWrapper {
public:
    ScriptedKeys(HostServices& inner, std::deque<ScheduledKey> keys);

    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    bool KeysMayCome() override { return next_ < keys_.size(); }
    bool Closed() override { return stopped_ || inner().Closed(); }

private:
    std::deque<ScheduledKey> keys_;
    size_t next_ = 0;
    std::vector<ArrivingKey> ignored_;
    bool stopped_ = false;
};

// The keys of a script due by refresh lastRefresh (the ones from next on),
// each at the first refresh at or after its time and not before firstRefresh.
void TakeDueScriptedKeys(const std::deque<ScheduledKey>& script, size_t& next, int64_t firstRefresh,
                         int64_t lastRefresh, std::vector<ArrivingKey>& keys);
void TakeDueScriptedKeys(const std::vector<ScheduledKey>& script, size_t& next, int64_t firstRefresh,
                         int64_t lastRefresh, std::vector<ArrivingKey>& keys);
