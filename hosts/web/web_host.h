// The browser's host: the page's canvas with sharp pixels, the page's keys
// and the Gamepad API as the PC's keys, speaker tones through Web Audio, and
// the machine kept in step with real time by yielding to the browser.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/host.h"
#include "host/pad_keys.h"
#include "host/realtime_sync.h"
#include "host/shown_picture.h"
#include "host/window_host.h"

// The Gamepad API's standard pads the host looks at.
inline constexpr int webPadCount = 4;

// The palette as the canvas takes its pixels: the bytes R, G, B, 255.
ScanOutColours CanvasColoursOf(const VideoState& card);

class WebHost : public Host {
public:
    explicit WebHost(const WindowHostOptions& options);

    void PaceTo(int64_t emulatedNs) override;
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    bool KeysMayCome() override { return true; }
    bool Closed() override { return false; }
    void PlayTone(int hz, int64_t lengthNs) override;
    void Notice(const MachineEvent& event) override;
    bool Tracing() override { return false; }
    void TraceLine(std::string_view) override {}

private:
    void readPads(std::vector<KeyText>& typed);

    bool mute_;
    RealtimeSync sync_;
    double lastYieldMs_ = 0;
    ShownPicture picture_; // as the canvas takes it, redone only where the card changed
    std::vector<int16_t> samples_;
    std::array<int, webPadCount> padInputs_{};
    std::array<PadKeyRepeat, webPadCount> pads_{};
};
