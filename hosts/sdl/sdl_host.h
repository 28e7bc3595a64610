// The desktop host: an SDL window with sharp pixels, the keyboard and game
// controllers as the PC's keys, speaker tones on the sound device, and the
// machine kept in step with real time.
#pragma once

#include <cstdint>
#include <vector>

#include "host/host.h"
#include "host/realtime_sync.h"
#include "host/window_host.h"

class SdlHost : public Host {
public:
    ~SdlHost() override;
    // False (with a message on standard error) when no window can be opened.
    bool Open(const WindowHostOptions& options);

    void PaceTo(int64_t emulatedNs) override;
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    bool KeysMayCome() override { return true; }
    bool Closed() override { return closed_; }
    void PlayTone(int hz, int64_t lengthNs) override;
    void Notice(const MachineEvent&) override {}
    bool Tracing() override { return false; }
    void TraceLine(std::string_view) override {}

private:
    bool windowOpen_ = false;
    bool soundOpen_ = false;
    bool closed_ = false;
    RealtimeSync sync_;
    std::vector<uint32_t> picture_; // the window shows and screenshots it until the next
};
