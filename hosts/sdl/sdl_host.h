// The desktop host: an SDL window with sharp pixels, the keyboard and game
// controllers as the PC's keys, speaker tones on the sound device, the
// machine kept in step with real time, and the player's settings. A pause
// holds the machine where it keeps step (PaceTo): the game never learns of it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host_interface/paced_host.h"
#include "host_interface/shown_picture.h"
#include "host_interface/window_host.h"
#include "hosts/sdl/clip_maker.h"
#include "hosts/sdl/settings_file.h"
#include "hosts/sdl/sound.h"
#include "hosts/sdl/window.h"

class SdlHost : public PacedHost {
public:
    explicit SdlHost(RealClock clock, WindowSeams seams = SdlWindowSeams()) : PacedHost(clock), seams_(seams) {}
    ~SdlHost() override;
    // False (with a message on standard error) when no window can be opened.
    // settingsPath is the settings file ("" for none); with soundQueue, the
    // speaker's samples go there instead of to the sound device.
    bool Open(const WindowHostOptions& options, const std::string& settingsPath, SampleQueue* soundQueue = nullptr);

    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    bool KeysMayCome() override { return true; }
    bool Closed() override { return closed_ || (stopAsked_ && stopAsked_()); }
    void PlayTone(int hz, int64_t startNs, int64_t lengthNs) override;

    bool Paused() override { return !Closed() && (pausedByKey_ || (settings_.pauseOnFocusLoss && unfocused_)); }
    const SdlSound& Sound() const { return sound_; }

protected:
    void ShowPause(bool paused) override;
    void WaitWhilePaused() override;

private:
    // Takes what the player did in the window besides the game's keys.
    void take(const WindowEvents& events);
    void saveSettings(const WindowSettings& before); // the settings that changed from before

    WindowSeams seams_;
    SdlWindow window_;
    bool closed_ = false;
    std::function<bool()> stopAsked_; // a signal asked the run to stop
    bool pausedByKey_ = false;
    bool unfocused_ = false;
    SdlSound sound_;
    WindowSettings settings_;     // in effect: the file's, and the command line over them
    std::string settingsPath_, settingsText_;
    ShownPicture picture_; // the window shows and screenshots it until the next
    std::vector<uint32_t> pausedPicture_;
    ClipMaker clip_; // F9's
    bool replay_ = false; // a watched run: the player's keys are not its
};
