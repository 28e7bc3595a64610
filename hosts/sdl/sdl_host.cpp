#include "hosts/sdl/sdl_host.h"

#include <algorithm>
#include <cstdio>

#include "host_interface/pc_keys.h"

#include "hosts/sdl/paused_picture.h"
#include "kit/scan_out.h"

SdlHost::~SdlHost() {
    sound_.Close();
    window_.Close();
}

bool SdlHost::Open(const WindowHostOptions& options, const std::string& settingsPath, SampleQueue* soundQueue) {
    settingsPath_ = settingsPath;
    std::string error;
    if (!settingsPath_.empty() && !ReadSettingsFile(settingsPath_, settingsText_, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        settingsPath_.clear(); // a file that cannot be read is not written over either
    }
    std::vector<std::string> problems;
    const WindowSettings fileSettings = ParseSettings(settingsText_, settingsPath_, problems);
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "farrowick: %s (the setting keeps its default)\n", problem.c_str());
    }
    // Options on the command line win over the file, for this run only.
    settings_ = fileSettings;
    if (options.fullscreen) settings_.fullscreen = true;
    if (options.scale > 0) settings_.scale = options.scale;
    if (options.integerScale) settings_.integerScale = true;
    if (options.mute) settings_.mute = true;

    if (!window_.Open({settings_.fullscreen, settings_.scale, settings_.integerScale, options.savesFolder}, seams_))
        return false;
    stopAsked_ = options.stopAsked;
    clip_.SetJobMaker(options.clipJob);
    clip_.SetFolder(options.savesFolder);
    clip_.SetSay([this](const std::string& text) { window_.ShowMessage(text); });
    sound_.Open(settings_.mute, soundQueue);
    replay_ = options.replay;
    if (replay_) window_.ShowMark("Replay");
    if (!options.startMessage.empty()) window_.ShowMessage(options.startMessage, windowWarningMs);
    return true;
}

void SdlHost::Refresh(int64_t, int64_t, int64_t atNs, const VideoState& card, std::vector<ArrivingKey>& keys) {
    WindowEvents events;
    window_.PollEvents(events);
    clip_.SetNow(atNs);
    // A replay's own control, Esc, stops it; any other key plays no part.
    if (replay_ && std::any_of(events.keys.begin(), events.keys.end(),
                               [](const KeyText& key) { return key != KeyTextOf(PcKey::esc); }))
        window_.ShowMessage("A replay: your keys are not played; Esc stops it");
    for (KeyText& key : events.keys) keys.push_back({std::move(key), atNs});
    take(events);
    // Only rows that changed are drawn again, and a refresh that shows what
    // the last one showed draws nothing: the window keeps the picture.
    if (picture_.Update(card, ScanOutColoursOf(card, PixelFormat::xrgb8888)))
        window_.Present(picture_.Pixels(), picture_.RowsChanged());
}

void SdlHost::take(const WindowEvents& events) {
    closed_ = closed_ || events.quit;
    if (events.pausePressed) pausedByKey_ = !pausedByKey_;
    if (events.focused) unfocused_ = !*events.focused;
    const WindowSettings before = settings_;
    if (events.fullscreenNow) settings_.fullscreen = *events.fullscreenNow;
    if (events.scaleNow) settings_.scale = *events.scaleNow;
    if (events.fullscreenNow || events.scaleNow) saveSettings(before);
    if (events.clipPressed) clip_.Request();
    clip_.Poll();
}

void SdlHost::ShowPause(bool paused) {
    if (paused) DrawPausedPicture(picture_.Pixels(), pausedPicture_);
    window_.Present(paused ? pausedPicture_.data() : picture_.Pixels(), nullptr, picture_.Pixels());
    window_.ShowPausedInTitle(paused);
    sound_.Pause(paused);
}

void SdlHost::WaitWhilePaused() {
    WindowEvents events;
    window_.WaitForEvents(events, 250);
    take(events); // the game's keys are dropped: it is not there to take them
}

void SdlHost::saveSettings(const WindowSettings& before) {
    if (settingsPath_.empty()) return;
    std::string error;
    if (!SaveSettingsFile(settingsPath_, before, settings_, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        settingsPath_.clear(); // said once; the game goes on with the setting changed
    }
}

void SdlHost::PlayTone(int hz, int64_t startNs, int64_t lengthNs) { sound_.QueueTone(hz, startNs, lengthNs); }

std::unique_ptr<HostServices> OpenWindowHost(const WindowHostOptions& options) {
    auto host = std::make_unique<SdlHost>(options.clock);
    if (!host->Open(options, SettingsFilePath())) return nullptr;
    return host;
}
