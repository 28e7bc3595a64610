// A key script played back (--keys FILE): its keys come in at their times,
// each at the first refresh at or after it. The script plays alone, on every
// host (the window, the page, headless): the player's own keys would change
// the run, so this is the one place where the host's keys are left out, but
// for Esc, which stops the replay. A watch past its end line may hold at the
// game's next wait for a key, which the viewer's key then ends.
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
    // The game waits for a key with an empty keyboard: once the script's
    // keys are through, it waits for ever only while the replay holds.
    bool KeysMayCome() override;
    bool Closed() override { return stopped_ || inner().Closed(); }

    // From now on, the game's next wait for a key after the script's last
    // one holds the replay there, until the viewer presses any key (which
    // ends the replay, as Esc does) or closes the window.
    void HoldAtNextWait() { hold_ = true; }
    // The run went on to its end line however it ended (a clip of it, F9's
    // among them): a wait after the script's last key lasts until that end,
    // showing what the run showed meanwhile.
    void HoldToTheEnd() { toTheEnd_ = true; }
    // Whether the script has a key timed after ns.
    bool HasKeysAfter(int64_t ns) const { return !keys_.empty() && keys_.back().ns > ns; }

private:
    std::deque<ScheduledKey> keys_;
    size_t next_ = 0;
    std::vector<ArrivingKey> ignored_;
    bool stopped_ = false;
    bool hold_ = false;
    bool toTheEnd_ = false;
    bool holding_ = false; // the game waits, held: any key of the viewer ends it
};

// The keys of a script due by refresh lastRefresh (the ones from next on),
// each at the first refresh at or after its time and not before firstRefresh.
void TakeDueScriptedKeys(const std::deque<ScheduledKey>& script, size_t& next, int64_t firstRefresh,
                         int64_t lastRefresh, std::vector<ArrivingKey>& keys);
void TakeDueScriptedKeys(const std::vector<ScheduledKey>& script, size_t& next, int64_t firstRefresh,
                         int64_t lastRefresh, std::vector<ArrivingKey>& keys);
