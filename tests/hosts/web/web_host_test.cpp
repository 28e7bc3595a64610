// The browser's host against a page of the test's own: the canvas's bytes,
// the keys the page took, and the pause held where the host keeps step.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hosts/web/web_host.h"
#include "support/stepped_clock.h"

namespace {

// The page's time is the host's real time: both pass as the page sleeps.
class TestPage : public WebPage {
public:
    // Keeps a reference, so the clock must outlive the page.
    explicit TestPage(SteppedRealClock& realTime) : realTime_(realTime) {}
    double NowMs() override { return static_cast<double>(realTime_.nowNs()) / 1e6; }
    bool Paused() override { return pausedFor > 0; }
    // Sleeping is what moves the clock and counts a pause down, so a host that waited without
    // sleeping would never get past either.
    void Sleep(unsigned ms) override {
        ++sleeps;
        if (pausedFor > 0) --pausedFor;
        realTime_.advance(int64_t{ms} * 1'000'000);
    }
    void Present(const uint32_t* rgba, int width, int height, const uint8_t*) override {
        // Copied as bytes in memory order, so the tests see what a canvas would get, whatever the
        // machine's byte order. The width is widened before multiplying, which keeps the product
        // out of int.
        presented.assign(reinterpret_cast<const uint8_t*>(rgba),
                         reinterpret_cast<const uint8_t*>(rgba) + static_cast<size_t>(width) * height * 4);
    }
    void KeepPicture(const uint32_t* rgba, int width, int height) override {
        kept.assign(reinterpret_cast<const uint8_t*>(rgba),
                    reinterpret_cast<const uint8_t*>(rgba) + static_cast<size_t>(width) * height * 4);
    }
    bool SoundOn() override { return false; }
    double AudioSeconds() override { return 0; }
    void PlaySamples(const int16_t*, int, int, double) override { ++played; }
    int PadInputs(int) override { return -1; }

    int pausedFor = 0; // sleeps until the tab is shown again
    int sleeps = 0;
    int played = 0;
    std::vector<uint8_t> presented;
    std::vector<uint8_t> kept;

private:
    SteppedRealClock& realTime_;
};

// Drives a WebHost by hand: each refresh first waits for its time on the page's clock, then draws
// the card and collects the keys. Members are destroyed in reverse order, so the host goes first,
// while the page it hands its last picture to and the clock both still exist. Keep that order when
// adding members.
class BrowserHost : public ::testing::Test {
protected:
    void SetUp() override {
        card = std::make_unique<VideoState>();
        host = std::make_unique<WebHost>(page, WindowHostOptions{false, 0, false, false, realTime.clock()});
    }
    // PaceTo does the waiting and Refresh the work, in that order. The vector is new each time, so
    // it holds only the keys this refresh delivered.
    std::vector<ArrivingKey> refresh(int64_t n) {
        std::vector<ArrivingKey> keys;
        host->PaceTo(RefreshAt(n));
        host->Refresh(n, n, RefreshAt(n), *card, keys);
        return keys;
    }
    static int64_t RefreshAt(int64_t n) { return n * 16'666'667; }
    SteppedRealClock realTime;
    TestPage page{realTime};
    std::unique_ptr<VideoState> card;
    std::unique_ptr<WebHost> host;
};

TEST_F(BrowserHost, TheCanvasGetsTheBytesRedGreenBlueOpaque) {
    // Palette values run from 0 to 63 and are stretched to a byte: 63 becomes 255 and 32 becomes
    // 130. Opacity is not in the palette, so the host must add the 255 itself.
    card->dac[0] = {63, 32, 0};
    refresh(1);
    ASSERT_EQ(page.presented.size(), 800u * 600 * 4);
    EXPECT_EQ((std::vector<uint8_t>(page.presented.begin(), page.presented.begin() + 4)),
              (std::vector<uint8_t>{255, 130, 0, 255}));
}

TEST_F(BrowserHost, ThePageKeepsTheLastPictureAsTheHostGoes) {
    card->dac[0] = {63, 32, 0};
    refresh(1);
    // A second colour tells the last picture from the first: blue must be kept, not the orange of
    // refresh 1.
    card->dac[0] = {0, 0, 63};
    refresh(2);
    // Destroying the host is what hands the picture over.
    host.reset();
    ASSERT_EQ(page.kept.size(), 800u * 600 * 4);
    EXPECT_EQ(page.kept, page.presented);
    EXPECT_EQ((std::vector<uint8_t>(page.kept.begin(), page.kept.begin() + 4)), (std::vector<uint8_t>{0, 0, 255, 255}));

    TestPage unseen{realTime}; // a host that never presented leaves the page as it was
    std::make_unique<WebHost>(unseen, WindowHostOptions{false, 0, false, false, realTime.clock()}).reset();
    EXPECT_TRUE(unseen.kept.empty());
}

TEST_F(BrowserHost, KeysThePageTookComeWithTheNextRefreshOnce) {
    host->KeyTyped("a");
    host->KeyTyped(KeyText{'\0', 'H'});
    const std::vector<ArrivingKey> keys = refresh(1);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, "a");
    EXPECT_EQ(keys[1].key, (KeyText{'\0', 'H'}));
    // The key's time is the emulated time of the refresh that delivered it, 16,666,667 ns here,
    // not the time it was typed.
    EXPECT_EQ(keys[1].atNs, RefreshAt(1));
    EXPECT_TRUE(refresh(2).empty());
}

TEST_F(BrowserHost, AHiddenTabHoldsTheMachineAndThePausedTimeIsNotMadeUp) {
    refresh(1);
    page.pausedFor = 5; // half a second hidden
    const int sleepsBefore = page.sleeps;
    const int64_t realBefore = realTime.nowNs();
    refresh(2);
    // Five sleeps that last at least 500 ms together mean the host waits in long steps while
    // hidden, about 100 ms each.
    EXPECT_GE(page.sleeps - sleepsBefore, 5);
    EXPECT_GE(realTime.nowNs() - realBefore, 500'000'000);
    // After it, the next refresh is due a refresh later, not at once.
    const int64_t afterPause = realTime.nowNs();
    refresh(3);
    // If the pause were made up, this wait would be near zero. The page sleeps whole milliseconds,
    // so the time can miss 16,666,667 ns slightly, hence the 1 ms of tolerance.
    EXPECT_NEAR(static_cast<double>(realTime.nowNs() - afterPause), 16'666'667.0, 1e6);
}

TEST_F(BrowserHost, WhatWaitsForThePageRunsAfterEveryWaitPausedOrNot) {
    int called = 0, sleepsSeen = 0;
    WindowHostOptions options{false, 0, false, false, realTime.clock()};
    // Captures this test's locals by reference, while the host lives on until the fixture is
    // destroyed, so the host must not call it as it goes.
    options.betweenWaits = [&] {
        ++called;
        sleepsSeen = page.sleeps;
    };
    host = std::make_unique<WebHost>(page, options);
    page.pausedFor = 5; // the board's panel open: its answers still come
    refresh(1);
    EXPECT_GE(called, 5);
    // The count noted by the last call equals the final one only if a call follows the last sleep.
    EXPECT_EQ(sleepsSeen, page.sleeps) << "after the wait, not before it";
    const int before = called;
    // Eight refreshes, 2 to 9, with at least one wait each.
    for (int n = 2; n < 10; ++n) refresh(n);
    EXPECT_GE(called - before, 8);
}

TEST_F(BrowserHost, NoSoundBeforeTheBrowserLetsItOut) {
    host->PlayTone(300, 0, 54'945'054);
    EXPECT_EQ(page.played, 0);
    // A tone that was not let out must not anchor the timeline either.
    EXPECT_FALSE(host->Timeline().anchored);
}

} // namespace
