#include "hosts/sdl/sdl_host.h"

#include "hosts/sdl/sound.h"
#include "hosts/sdl/window.h"
#include "kit/scan_out.h"

SdlHost::~SdlHost() {
    if (soundOpen_) CloseSound();
    if (windowOpen_) CloseWindow();
}

bool SdlHost::Open(const WindowHostOptions& options) {
    if (!OpenWindow({options.fullscreen, options.scale})) return false;
    windowOpen_ = true;
    OpenSound(options.mute);
    soundOpen_ = true;
    picture_.assign(static_cast<size_t>(screenWidth) * screenHeight, 0);
    return true;
}

void SdlHost::PaceTo(int64_t emulatedNs) { SyncToRealTime(sync_, emulatedNs); }

void SdlHost::Refresh(int64_t, int64_t, int64_t atNs, const VideoState& card, std::vector<ArrivingKey>& keys) {
    WindowEvents events;
    PollWindowEvents(events);
    for (KeyText& key : events.keys) keys.push_back({std::move(key), atNs});
    closed_ = closed_ || events.quit;
    ScanOutPicture(card, picture_.data());
    PresentPicture(picture_.data());
}

void SdlHost::PlayTone(int hz, int64_t lengthNs) {
    QueueSquareWave(hz, static_cast<double>(lengthNs) / 1e9);
}

std::unique_ptr<Host> OpenWindowHost(const WindowHostOptions& options) {
    auto host = std::make_unique<SdlHost>();
    if (!host->Open(options)) return nullptr;
    return host;
}
