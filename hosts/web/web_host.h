// The browser's host: the page's canvas with sharp pixels, the page's keys
// and the Gamepad API as the PC's keys, speaker tones through Web Audio at
// their places on the tone timeline, and the machine kept in step with real
// time by yielding to the browser. What it asks of the page goes through
// WebPage: page.js in the browser's build (web_page.cpp), a test's own page
// natively.
#pragma once

#include <array>
#include <functional>
#include <cstdint>
#include <vector>

#include "host_interface/paced_host.h"
#include "host_interface/pad_keys.h"
#include "host_interface/shown_picture.h"
#include "host_interface/tone_timeline.h"
#include "host_interface/window_host.h"

// The Gamepad API's standard pads the host looks at.
inline constexpr int webPadCount = 4;

// The page, as the host sees it.
class WebPage {
public:
    virtual ~WebPage() = default;
    virtual double NowMs() = 0;                    // performance.now()
    virtual bool Paused() = 0;                     // the tab is hidden
    virtual void Sleep(unsigned ms) = 0;           // the browser runs the page meanwhile
    // rows: a flag a row, set where the picture changed since the last one.
    virtual void Present(const uint32_t* rgba, int width, int height, const uint8_t* rows) = 0;
    // The host goes, and the picture it presented last with it: the page
    // keeps a copy of its own to show after the run (rgba as in Present).
    virtual void KeepPicture(const uint32_t* /*rgba*/, int /*width*/, int /*height*/) {}
    // The machine's time and its screens (mode sets), which the page's
    // tests wait on in place of real time.
    virtual void ShowEmulatedTime(int64_t /*ns*/) {}
    virtual void ShowModeSet() {}
    // A round has ended, before its end screen waits for a key: the page
    // sends the run so far to the board (farrowick_run_so_far).
    virtual void ShowRoundEnd(const RoundReport& /*round*/) {}
    virtual bool SoundOn() = 0;                    // the browser lets sound out, and the player has not muted it
    virtual double AudioSeconds() = 0;             // the audio clock now
    // Plays count samples at atSeconds of the audio clock.
    virtual void PlaySamples(const int16_t* samples, int count, int sampleRate, double atSeconds) = 0;
    // The held controls of pad index as bits in the order of PadInput; -1 for no pad there.
    virtual int PadInputs(int index) = 0;
};

class WebHost : public PacedHost, public MachineObserver {
public:
    WebHost(WebPage& page, const WindowHostOptions& options);
    ~WebHost() override;
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    bool KeysMayCome() override { return true; }
    void PlayTone(int hz, int64_t startNs, int64_t lengthNs) override;
    MachineObserver* Watcher() override { return this; }
    void Notice(const MachineEvent& event) override;

    // A key the page took for the game; it enters at the next refresh.
    void KeyTyped(KeyText key) { keysWaiting_.push_back(std::move(key)); }

    bool Paused() override { return page_.Paused(); }
    const ToneTimeline& Timeline() const { return timeline_; }

protected:
    void WaitWhilePaused() override;
    void WaitAhead(int64_t ns) override;

private:
    void readPads(std::vector<KeyText>& typed);

    WebPage& page_;
    std::function<void()> betweenWaits_; // after each wait: the page's answers are taken
    double lastYieldMs_ = 0;
    std::vector<KeyText> keysWaiting_; // typed since the last refresh
    ShownPicture picture_; // as the canvas takes it, redone only where the card changed
    bool presented_ = false;
    std::vector<int16_t> samples_;
    ToneTimeline timeline_;
    std::array<int, webPadCount> padInputs_{};
    std::array<PadKeyRepeat, webPadCount> pads_{};
};
