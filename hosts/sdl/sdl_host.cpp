#include "hosts/sdl/sdl_host.h"

#include <cstdio>

#include "hosts/sdl/paused_picture.h"
#include "hosts/sdl/sound.h"
#include "hosts/sdl/window.h"
#include "kit/scan_out.h"

SdlHost::~SdlHost() {
    if (soundOpen_) CloseSound();
    if (windowOpen_) CloseWindow();
}

bool SdlHost::Open(const WindowHostOptions& options, const std::string& settingsPath) {
    settingsPath_ = settingsPath;
    std::string error;
    if (!settingsPath_.empty() && !ReadSettingsFile(settingsPath_, settingsText_, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        settingsPath_.clear(); // a file that cannot be read is not written over either
    }
    std::vector<std::string> problems;
    fileSettings_ = ParseSettings(settingsText_, settingsPath_, problems);
    for (const std::string& problem : problems) {
        std::fprintf(stderr, "farrowick: %s (the setting keeps its default)\n", problem.c_str());
    }
    // Options on the command line win over the file, for this run only.
    settings_ = fileSettings_;
    if (options.fullscreen) settings_.fullscreen = true;
    if (options.scale > 0) settings_.scale = options.scale;
    if (options.integerScale) settings_.integerScale = true;
    if (options.mute) settings_.mute = true;

    if (!OpenWindow({settings_.fullscreen, settings_.scale, settings_.integerScale})) return false;
    windowOpen_ = true;
    OpenSound(settings_.mute);
    soundOpen_ = true;
    return true;
}

void SdlHost::PaceTo(int64_t emulatedNs) { SyncToRealTime(sync_, emulatedNs); }

void SdlHost::Refresh(int64_t, int64_t, int64_t atNs, const VideoState& card, std::vector<ArrivingKey>& keys) {
    WindowEvents events;
    PollWindowEvents(events);
    for (KeyText& key : events.keys) keys.push_back({std::move(key), atNs});
    take(events);
    // Only rows that changed are drawn again, and a refresh that shows what
    // the last one showed draws nothing: the window keeps the picture.
    const bool changed = picture_.Update(card, ScanOutColoursOf(card));
    if (Paused() && !closed_) holdWhilePaused();
    else if (changed) PresentPicture(picture_.Pixels(), picture_.RowsChanged());
}

void SdlHost::take(const WindowEvents& events) {
    closed_ = closed_ || events.quit;
    if (events.pausePressed) pausedByKey_ = !pausedByKey_;
    if (events.focused) unfocused_ = !*events.focused;
    if (events.fullscreenNow) fileSettings_.fullscreen = settings_.fullscreen = *events.fullscreenNow;
    if (events.scaleNow) fileSettings_.scale = settings_.scale = *events.scaleNow;
    if (events.fullscreenNow || events.scaleNow) saveSettings();
}

void SdlHost::holdWhilePaused() {
    DrawPausedPicture(picture_.Pixels(), pausedPicture_);
    PresentPicture(pausedPicture_.data(), nullptr, picture_.Pixels());
    ShowPausedInTitle(true);
    PauseSound(true);
    while (Paused() && !closed_) {
        WindowEvents events;
        WaitForWindowEvents(events, 250);
        take(events); // the game's keys are dropped: it is not there to take them
    }
    PauseSound(false);
    ShowPausedInTitle(false);
    PresentPicture(picture_.Pixels(), nullptr);
    sync_.anchored = false; // the time paused is not time the machine fell behind
}

void SdlHost::saveSettings() {
    if (settingsPath_.empty()) return;
    settingsText_ = SettingsText(settingsText_, fileSettings_);
    std::string error;
    if (!WriteSettingsFile(settingsPath_, settingsText_, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        settingsPath_.clear(); // said once; the game goes on with the setting changed
    }
}

void SdlHost::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::tone) toneStartNs_ = event.atNs;
}

void SdlHost::PlayTone(int hz, int64_t lengthNs) { QueueTone(hz, toneStartNs_, lengthNs); }

std::unique_ptr<Host> OpenWindowHost(const WindowHostOptions& options) {
    auto host = std::make_unique<SdlHost>();
    if (!host->Open(options, SettingsFilePath())) return nullptr;
    return host;
}
