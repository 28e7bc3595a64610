#include "hosts/web/web_host.h"

#include <cmath>

#include "host_interface/square_wave.h"
#include "kit/kit.h"
#include "kit/scan_out.h"

namespace {

// Real time is let run at least this long without the page getting its turn.
constexpr double mostMsWithoutYield = 50;

} // namespace

WebHost::WebHost(WebPage& page, const WindowHostOptions& options)
    : PacedHost(options.clock), page_(page), betweenWaits_(options.betweenWaits) {}

WebHost::~WebHost() {
    if (presented_) page_.KeepPicture(picture_.Pixels(), screenWidth, screenHeight);
}

void WebHost::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::modeSet) page_.ShowModeSet();
    // Only a crash ends a round the page sends on: Esc and the run's end end the program.
    if (event.kind == MachineEvent::Kind::roundEnded && event.round.ending == RoundEnding::crash) {
        page_.ShowRoundEnd(event.round);
    }
}

void WebHost::WaitWhilePaused() {
    page_.Sleep(100);
    lastYieldMs_ = page_.NowMs();
    if (betweenWaits_) betweenWaits_();
}

void WebHost::WaitAhead(int64_t ns) {
    const auto sleepMs = static_cast<unsigned>(ns / 1'000'000);
    // The one place the machine waits for real time: the browser runs the
    // page (keys, sound, the canvas) meanwhile.
    if (sleepMs > 0 || page_.NowMs() - lastYieldMs_ > mostMsWithoutYield) {
        page_.Sleep(sleepMs);
        lastYieldMs_ = page_.NowMs();
        if (betweenWaits_) betweenWaits_();
    }
}

void WebHost::readPads(std::vector<KeyText>& typed) {
    const auto nowMs = static_cast<uint64_t>(page_.NowMs());
    for (int i = 0; i < webPadCount; ++i) {
        const int inputs = page_.PadInputs(i);
        PadKeyRepeat& pad = pads_[static_cast<size_t>(i)];
        if (inputs < 0) { // gone: let go of everything it held
            pad = {};
            padInputs_[static_cast<size_t>(i)] = 0;
            continue;
        }
        const int changed = inputs ^ padInputs_[static_cast<size_t>(i)];
        for (int bit = 0; bit < padInputCount; ++bit)
            if (changed & (1 << bit))
                ChangePadInput(pad, static_cast<PadInput>(bit), (inputs & (1 << bit)) != 0, nowMs, typed);
        padInputs_[static_cast<size_t>(i)] = inputs;
        RepeatHeldPadKeys(pad, nowMs, typed);
    }
}

void WebHost::Refresh(int64_t, int64_t, int64_t atNs, const VideoState& card, std::vector<ArrivingKey>& keys) {
    page_.ShowEmulatedTime(atNs);
    std::vector<KeyText> typed;
    typed.swap(keysWaiting_);
    readPads(typed);
    for (KeyText& key : typed) keys.push_back({std::move(key), atNs});
    if (picture_.Update(card, ScanOutColoursOf(card, PixelFormat::rgba8888))) {
        page_.Present(picture_.Pixels(), screenWidth, screenHeight, picture_.RowsChanged());
        presented_ = true;
    }
}

void WebHost::PlayTone(int hz, int64_t startNs, int64_t lengthNs) {
    // Until the player's first key or click the browser lets no sound out,
    // and the player's mute is the page's alone (its Sound button and
    // ?mute): the tone is timed by the machine all the same, and not heard.
    if (!page_.SoundOn()) return;
    const auto played = static_cast<int64_t>(std::floor(page_.AudioSeconds() * speakerSampleRate));
    const TonePlace place = PlaceTone(timeline_, speakerSampleRate, startNs, lengthNs, played);
    const int64_t total = place.endSample - place.startSample;
    if (total <= 0) return;
    SquareWaveSamples(hz, total, speakerSampleRate, 0, total, samples_);
    page_.PlaySamples(samples_.data(), static_cast<int>(samples_.size()), speakerSampleRate,
                      static_cast<double>(place.startSample) / speakerSampleRate);
    timeline_ = place.after;
}
