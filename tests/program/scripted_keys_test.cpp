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

// A watch held at the game's wait for a key: the viewer's keys are still
// left out before the wait, and any of them ends it at the wait.
TEST(ScriptedKeys, AHeldReplayWaitsAtTheGamesNextWaitUntilAnyKeyOfTheViewer) {
    PressingHost player;
    ScriptedKeys replay(player, std::deque<ScheduledKey>{{RefreshNs(1), KeyText("\r")}});
    const VideoState card;
    std::vector<ArrivingKey> keys;
    replay.Refresh(1, 1, RefreshNs(1), card, keys);
    EXPECT_FALSE(replay.KeysMayCome()) << "the script is through: a wait ends the replay";

    replay.HoldAtNextWait();
    player.pressed = {"a"};
    replay.Refresh(2, 2, RefreshNs(2), card, keys);
    EXPECT_FALSE(replay.Closed()) << "a key before the game waits is left out";
    EXPECT_TRUE(replay.KeysMayCome()) << "the game waits, held";
    replay.Refresh(3, 3, RefreshNs(3), card, keys);
    EXPECT_TRUE(replay.Closed()) << "the viewer's key ends the held wait";
    EXPECT_EQ(keys.size(), 1u) << "and never enters the game";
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
