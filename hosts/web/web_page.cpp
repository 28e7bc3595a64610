// The page side is in site/: it hands key presses in through
// farrowick_key_down, and takes pictures, tones and gamepad questions
// through the functions below, on Module.farrowickPage, whose members
// site/page_contract.js declares. Only the browser's build has this file.
#include <emscripten.h>

#include <cmath>
#include <memory>

#include "hosts/web/web_host.h"
#include "hosts/web/web_keys.h"
#include "hosts/web/web_view.h"

namespace {

EM_JS(double, web_now_ms, (), { return performance.now(); });
EM_JS(int, web_paused, (), { return Module.farrowickPage.paused() ? 1 : 0; });
EM_JS(void, web_emulated_ms, (double ms), { Module.farrowickPage.emulatedMs = ms; });
EM_JS(void, web_mode_set, (), { Module.farrowickPage.modesSet = (Module.farrowickPage.modesSet || 0) + 1; });
// The page may read the run so far (farrowick_run_so_far) from inside this call.
EM_JS(void, web_round_ended, (int simulation, int score),
      { Module.farrowickPage.roundEnded({simulation : Boolean(simulation), score : score}); });
EM_JS(int, web_sound_on, (), { return Module.farrowickPage.soundOn() ? 1 : 0; });
// With no samples, playSamples only tells the audio clock's time.
EM_JS(double, web_play_samples, (const int16_t* samples, int count, int sampleRate, double atSeconds), {
    return Module.farrowickPage.playSamples(HEAP16.subarray(samples >> 1, (samples >> 1) + count), sampleRate,
                                            atSeconds);
});
EM_JS(int, web_pad_inputs, (int index), { return Module.farrowickPage.padInputs(index); });

class BrowserPage : public WebPage {
public:
    double NowMs() override { return web_now_ms(); }
    bool Paused() override { return web_paused() != 0; }
    void Sleep(unsigned ms) override { emscripten_sleep(ms); }
    void Present(const uint32_t* rgba, int width, int height, const uint8_t* rows) override {
        PresentView(rgba, width, height, rows);
    }
    void KeepPicture(const uint32_t* rgba, int width, int height) override { KeepViewPicture(rgba, width, height); }
    void ShowEmulatedTime(int64_t ns) override { web_emulated_ms(static_cast<double>(ns) / 1e6); }
    void ShowModeSet() override { web_mode_set(); }
    void ShowRoundEnd(const RoundReport& round) override { web_round_ended(round.simulation ? 1 : 0, round.score); }
    bool SoundOn() override { return web_sound_on() != 0; }
    double AudioSeconds() override { return web_play_samples(nullptr, 0, 0, 0); }
    void PlaySamples(const int16_t* samples, int count, int sampleRate, double atSeconds) override {
        web_play_samples(samples, count, sampleRate, atSeconds);
    }
    int PadInputs(int index) override { return web_pad_inputs(index); }
};

int64_t browserNowNs() { return std::llround(web_now_ms() * 1e6); }
void browserSleepNs(int64_t ns) { emscripten_sleep(static_cast<unsigned>(ns / 1'000'000)); }

// The page and the host of the program that runs; the host is the run's,
// and goes with it.
BrowserPage page;
WebHost* openHost = nullptr;

class BrowserHost : public WebHost {
public:
    explicit BrowserHost(const WindowHostOptions& options) : WebHost(page, options) { openHost = this; }
    ~BrowserHost() override { openHost = nullptr; }
};

} // namespace

// Where the page writes the DOM key of a press (KeyboardEvent.key, UTF-8,
// ended by 0) before it calls farrowick_key_down.
char webKeyName[64];

extern "C" EMSCRIPTEN_KEEPALIVE char* farrowick_key_name() { return webKeyName; }

// The page's key press, with its modifiers (bits: 1 Ctrl, 2 Alt, 4 Cmd,
// 8 Shift, as site/keys.js gives them): 1 when it is the game's key, 0 when
// the browser keeps it. With type 0 the key is only judged, not typed (a
// shared run plays its own keys). The page calls it between the program's
// waits (the program is not running then), never from inside one.
extern "C" EMSCRIPTEN_KEEPALIVE int farrowick_key_down(int modifiers, int type) {
    webKeyName[sizeof webKeyName - 1] = 0;
    const auto key =
        WebKeyFor({webKeyName, (modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0, (modifiers & 8) != 0});
    if (!key) return 0;
    if (type != 0 && openHost != nullptr) openHost->KeyTyped(*key);
    return 1;
}

std::unique_ptr<HostServices> OpenWindowHost(const WindowHostOptions& options) {
    WindowHostOptions inTheBrowser = options;
    inTheBrowser.clock = {browserNowNs, browserSleepNs};
    return std::make_unique<BrowserHost>(inTheBrowser);
}
