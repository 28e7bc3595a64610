// The desktop host: an SDL window with sharp pixels, the keyboard and game
// controllers as the PC's keys, speaker tones on the sound device, the
// machine kept in step with real time, and the player's settings. A pause
// holds the machine inside Refresh: the game never learns of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/realtime_sync.h"
#include "host/shown_picture.h"
#include "host/window_host.h"
#include "hosts/sdl/clip_child.h"
#include "hosts/sdl/settings_file.h"

class SdlHost : public Host {
public:
    ~SdlHost() override;
    // False (with a message on standard error) when no window can be opened.
    // settingsPath is the settings file ("" for none).
    bool Open(const WindowHostOptions& options, const std::string& settingsPath);

    void PaceTo(int64_t emulatedNs) override;
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    bool KeysMayCome() override { return true; }
    bool Closed() override { return closed_; }
    void PlayTone(int hz, int64_t lengthNs) override;
    void Notice(const MachineEvent& event) override;
    bool Tracing() override { return false; }
    void TraceLine(std::string_view) override {}

    bool Paused() const { return pausedByKey_ || (settings_.pauseOnFocusLoss && unfocused_); }

private:
    // Takes what the player did in the window besides the game's keys.
    void take(const struct WindowEvents& events);
    void holdWhilePaused();
    void saveSettings();

    bool windowOpen_ = false;
    bool soundOpen_ = false;
    bool closed_ = false;
    bool pausedByKey_ = false;
    bool unfocused_ = false;
    RealtimeSync sync_;
    int64_t toneStartNs_ = 0; // of the tone the machine has just noticed
    WindowSettings settings_;     // in effect: the file's, and the command line over them
    WindowSettings fileSettings_; // as the file has them, and what it gets when one changes
    std::string settingsPath_, settingsText_;
    ShownPicture picture_; // the window shows and screenshots it until the next
    std::vector<uint32_t> pausedPicture_;
    ClipChild clip_; // F9's
};
