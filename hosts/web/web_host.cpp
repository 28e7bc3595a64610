// The page side is in page.js: it hands key presses in through
// farrowick_key_down, and takes pictures, tones and gamepad questions
// through the functions below.
#include "hosts/web/web_host.h"

#include <emscripten.h>

#include <cmath>
#include <cstring>

#include "host/square_wave.h"
#include "kit/kit.h"
#include "hosts/web/web_keys.h"
#include "kit/scan_out.h"

namespace {

// The keys typed since the last refresh.
std::vector<KeyText> keysWaiting;

// Real time is let run at least this long without the page getting its turn.
constexpr double mostMsWithoutYield = 50;

} // namespace

// Where the page writes the DOM key of a press (KeyboardEvent.key, UTF-8,
// ended by 0) before it calls farrowick_key_down.
char webKeyName[64];

extern "C" EMSCRIPTEN_KEEPALIVE char* farrowick_key_name() { return webKeyName; }

// The page's key press; 0 when the browser keeps it, 1 when the game takes
// it, 2 when it asks for fullscreen. The page calls it between the program's
// waits (the program is not running then), never from inside one.
extern "C" EMSCRIPTEN_KEEPALIVE int farrowick_key_down(int ctrl, int alt) {
    webKeyName[sizeof webKeyName - 1] = 0;
    const WebKeyPress press = WebKeyFor({webKeyName, ctrl != 0, alt != 0});
    if (press.toggleFullscreen) return 2;
    if (!press.key) return 0;
    keysWaiting.push_back(*press.key);
    return 1;
}

EM_JS(double, web_now_ms, (), { return performance.now(); });
// The machine's time, for the page's tests to wait on in place of real time.
EM_JS(void, web_emulated_ms, (double ms), { Module.farrowickPage.emulatedMs = ms; });
// A mode set (a new screen of the game), for the page's tests to wait on.
EM_JS(void, web_mode_set, (), { Module.farrowickPage.modesSet = (Module.farrowickPage.modesSet || 0) + 1; });
EM_JS(int, web_paused, (), { return Module.farrowickPage.paused() ? 1 : 0; });
// rows: a flag a row, set where the picture changed since the last one.
EM_JS(void, web_present, (const uint32_t* rgba, int width, int height, const uint8_t* rows), {
    Module.farrowickPage.present(rgba, width, height, rows);
});
EM_JS(int, web_sound_on, (), { return Module.farrowickPage.soundOn() ? 1 : 0; });
EM_JS(void, web_play_samples, (const int16_t* samples, int count, int sampleRate), {
    Module.farrowickPage.playSamples(HEAP16.subarray(samples >> 1, (samples >> 1) + count), sampleRate);
});
// The held controls of pad index as bits in the order of PadInput; -1 for no pad there.
EM_JS(int, web_pad_inputs, (int index), { return Module.farrowickPage.padInputs(index); });

ScanOutColours CanvasColoursOf(const VideoState& card) {
    ScanOutColours colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        const DacColour& c = card.dac[i];
        colours[i] = 0xff000000u | DacTo8Bit(c.blue) << 16 | DacTo8Bit(c.green) << 8 | DacTo8Bit(c.red);
    }
    return colours;
}

WebHost::WebHost(const WindowHostOptions& options) : mute_(options.mute) {
    padInputs_.fill(0);
    keysWaiting.clear();
}

void WebHost::PaceTo(int64_t emulatedNs) {
    web_emulated_ms(static_cast<double>(emulatedNs) / 1e6);
    // A hidden tab pauses the game; after it, the pacing starts anew from
    // where it stood, as after any stall.
    while (web_paused()) {
        emscripten_sleep(100);
        lastYieldMs_ = web_now_ms();
    }
    const double nowMs = web_now_ms();
    const int64_t sleepNs = SleepNeeded(sync_, emulatedNs, std::llround(nowMs * 1e6));
    const auto sleepMs = static_cast<unsigned>(sleepNs / 1'000'000);
    // The one place the machine waits for real time: the browser runs the
    // page (keys, sound, the canvas) meanwhile.
    if (sleepMs > 0 || nowMs - lastYieldMs_ > mostMsWithoutYield) {
        emscripten_sleep(sleepMs);
        lastYieldMs_ = web_now_ms();
    }
}

void WebHost::readPads(std::vector<KeyText>& typed) {
    const auto nowMs = static_cast<uint64_t>(web_now_ms());
    for (int i = 0; i < webPadCount; ++i) {
        const int inputs = web_pad_inputs(i);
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
    std::vector<KeyText> typed;
    typed.swap(keysWaiting);
    readPads(typed);
    for (KeyText& key : typed) keys.push_back({std::move(key), atNs});
    if (picture_.Update(card, CanvasColoursOf(card))) 
        web_present(picture_.Pixels(), screenWidth, screenHeight, picture_.RowsChanged());
}

void WebHost::PlayTone(int hz, int64_t lengthNs) {
    // Until the player's first key or click the browser lets no sound out:
    // the tone is timed by the machine all the same, and not heard.
    if (mute_ || !web_sound_on()) return;
    const int64_t total = SquareWaveSampleCount(static_cast<double>(lengthNs) / 1e9, speakerSampleRate);
    if (total <= 0) return;
    samples_.clear();
    SquareWaveSamples(hz, total, speakerSampleRate, 0, total, samples_);
    web_play_samples(samples_.data(), static_cast<int>(samples_.size()), speakerSampleRate);
}

void WebHost::Notice(const MachineEvent& event) {
    if (event.kind == MachineEvent::Kind::modeSet) web_mode_set();
}

std::unique_ptr<Host> OpenWindowHost(const WindowHostOptions& options) {
    return std::make_unique<WebHost>(options);
}
