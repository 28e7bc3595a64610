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
#include "host/window_host.h"

// The Gamepad API's standard pads the host looks at.
inline constexpr int webPadCount = 4;

// The scan-out as the canvas takes it (the bytes R, G, B, 255), written only
// when the shown page or the palette differ from shownPage and shownDac,
// which then become the card's; true when it was written.
bool ScanOutForCanvas(const VideoState& card, std::vector<uint8_t>& shownPage,
                      std::array<DacColour, 256>& shownDac, uint32_t* rgba);

class WebHost : public Host {
public:
    explicit WebHost(const WindowHostOptions& options);

    void PaceTo(int64_t emulatedNs) override;
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    bool KeysMayCome() override { return true; }
    bool Closed() override { return false; }
    void PlayTone(int hz, int64_t lengthNs) override;
    void Notice(const MachineEvent&) override {}
    bool Tracing() override { return false; }
    void TraceLine(std::string_view) override {}

private:
    void readPads(std::vector<KeyText>& typed);

    bool mute_;
    RealtimeSync sync_;
    double lastYieldMs_ = 0;
    std::vector<uint8_t> shownPage_; // the page and palette last put on the canvas
    std::array<DacColour, 256> shownDac_{};
    std::vector<uint32_t> rgba_;     // as the canvas takes it
    std::vector<int16_t> samples_;
    std::array<int, webPadCount> padInputs_{};
    std::array<PadKeyRepeat, webPadCount> pads_{};
};
