// A replay plays its script alone: the host's own keys are left out, but Esc
// stops the replay.
#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
#include "pc/keyboard.h"
#include "pc/machine_profile.h"
#include "program/scripted_keys.h"

namespace {

// A host whose player presses the given keys at every refresh.
class PressingHost : public HeadlessHost {
public:
    std::vector<KeyText> pressed;
    void Refresh(int64_t, int64_t, int64_t atNs, const VideoState&, std::vector<ArrivingKey>& keys) override {
        for (const KeyText& key : pressed) keys.push_back({key, atNs});
    }
};

TEST(ScriptedKeys, TheHostsKeysAreLeftOutButEscStopsTheReplay) {
    PressingHost player;
    player.pressed = {"a", " "};
    ScriptedKeys replay(player, std::deque<ScheduledKey>{{RefreshNs(1), KeyText("b")}, {RefreshNs(3), KeyText("\r")}});
    const VideoState card;
    std::vector<ArrivingKey> keys;
    replay.Refresh(1, 1, RefreshNs(1), card, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "b");
    EXPECT_TRUE(replay.KeysMayCome());
    EXPECT_FALSE(replay.Closed());

    player.pressed = {"\x1b"};
    keys.clear();
    replay.Refresh(2, 2, RefreshNs(2), card, keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(replay.Closed()) << "Esc stops the replay";
}

// A million keys at one time: no more are handed on than the buffer can
// take at one scan-out (the rest would be dropped there), so none is copied
// on the way, and the keys after them still come at their times.
TEST(ScriptedKeys, KeysPastWhatTheBufferTakesAtOnceAreDroppedOnTheWay) {
    std::deque<ScheduledKey> script(1'000'000, ScheduledKey{0, KeyText("a")});
    script.push_back({RefreshNs(2), KeyText("b")});
    size_t next = 0;
    std::vector<ArrivingKey> keys;
    TakeDueScriptedKeys(script, next, 1, 1, keys);
    EXPECT_EQ(keys.size(), keyBufferSize);
    EXPECT_EQ(next, 1'000'000u);
    keys.clear();
    TakeDueScriptedKeys(script, next, 2, 2, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "b");
}

} // namespace
