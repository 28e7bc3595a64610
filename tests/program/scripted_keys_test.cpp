// A replay plays its script alone: the host's own keys are left out, but Esc
// stops the replay.
#include <gtest/gtest.h>

#include "hosts/headless/headless_host.h"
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
    ScriptedKeys replay(player, {{RefreshNs(1), "b"}, {RefreshNs(3), "\r"}});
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

// After its last key a script with an end still has keys to come until the
// end's refresh, so that a wait for a key lasts to the end as it did when the
// run was recorded; a script without one has none.
TEST(ScriptedKeys, AScriptWithAnEndGoesOnToIt) {
    HeadlessHost nobody;
    const VideoState card;
    std::vector<ArrivingKey> keys;
    ScriptedKeys ended(nobody, {{RefreshNs(1), "b"}});
    ScriptedKeys withEnd(nobody, {{RefreshNs(1), "b"}}, RefreshNs(4));
    for (ScriptedKeys* replay : {&ended, &withEnd}) replay->Refresh(1, 1, RefreshNs(1), card, keys);
    EXPECT_FALSE(ended.KeysMayCome());
    EXPECT_TRUE(withEnd.KeysMayCome());
    withEnd.Refresh(2, 3, RefreshNs(3), card, keys);
    EXPECT_TRUE(withEnd.KeysMayCome());
    withEnd.Refresh(4, 4, RefreshNs(4), card, keys);
    EXPECT_FALSE(withEnd.KeysMayCome()) << "the end has come";
}

} // namespace
