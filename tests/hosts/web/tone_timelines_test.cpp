// The window's and the browser's speaker place tones alike: one recorded
// round's tones start at the same emulated times, and last as long, in the
// window (a queue of samples) and in the browser (sounds started at times of
// the audio clock).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/game_main.h"
#include "game/app/restart.h"
#include "host_interface/square_wave.h"
#include "host_interface/tone_timeline.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/web/web_host.h"
#include "run_format/key_script.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"
#include "support/stepped_clock.h"
#include "support/test_machine.h"

namespace {

// A round recorded with --record: a 500-pixel ramp comes at 3.9 s, with
// its two tones, while the rider rides on.
constexpr const char* writtenRound = R"(clock 59
300.000000 enter
6533.333333 space
15000.000000 x
15500.000000 x
end 20000.000000
)";

// The window's sound device: it takes everything and never runs dry.
class DeviceQueue : public SampleQueue {
public:
    bool Queue(const int16_t* samples, size_t count) override {
        played.insert(played.end(), samples, samples + count);
        return true;
    }
    size_t Queued() override { return 1; }
    std::vector<int16_t> played;
};

// The browser's page, its audio clock standing at 0: what it is asked to play, and where.
class AudioPage : public WebPage {
public:
    struct Sound {
        int64_t startSample;
        std::vector<int16_t> samples;
    };
    double NowMs() override { return 0; }
    bool Paused() override { return false; }
    void Sleep(unsigned) override {}
    void Present(const uint32_t*, int, int, const uint8_t*) override {}
    bool SoundOn() override { return true; }
    double AudioSeconds() override { return 0; }
    void PlaySamples(const int16_t* samples, int count, int sampleRate, double atSeconds) override {
        EXPECT_EQ(sampleRate, speakerSampleRate);
        sounds.push_back({std::llround(atSeconds * sampleRate), {samples, samples + count}});
    }
    int PadInputs(int) override { return -1; }

    // Everything the page plays, laid out on the audio clock's samples.
    std::vector<int16_t> heard() const {
        std::vector<int16_t> all;
        for (const Sound& sound : sounds) {
            const auto end = static_cast<size_t>(sound.startSample) + sound.samples.size();
            if (all.size() < end) all.resize(end, 0);
            std::copy(sound.samples.begin(), sound.samples.end(), all.begin() + sound.startSample);
        }
        return all;
    }
    std::vector<Sound> sounds;
};

class WrittenRound : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        writeBytes("bikehigh.sco", shippedRecords());
    }
    // The tones the machine hands its host as the recording plays.
    static std::vector<PlayedTone> tonesOfTheRound() {
        KeyScript script;
        std::string error;
        EXPECT_TRUE(ParseKeyScript(writtenRound, "round", script, error)) << error;
        ResetMachineForTest();
        restartProgram();
        SetTimeOfDayForTest(*script.clockSeconds);
        SetUntilForTest(static_cast<double>(*script.endNs) / 1e6);
        for (const ScheduledKey& key : script.keys) ScheduleKeyForTest(static_cast<double>(key.ns) / 1e6, key.key);
        RunUntilEndForTest(GameMain);
        return TonesPlayedForTest();
    }
    const ScopedEnv videoDriver = ScopedEnv::Defaulted("SDL_VIDEODRIVER", "dummy");
    const ScopedEnv audioDriver = ScopedEnv::Defaulted("SDL_AUDIODRIVER", "dummy");
    const SteppedRealClock realTime;
};

TEST_F(WrittenRound, TonesStartAtTheSameEmulatedTimesAndLastAsLongInTheWindowAndTheBrowser) {
    const std::vector<PlayedTone> tones = tonesOfTheRound();
    ASSERT_EQ(tones.size(), 2u) << "the 500-pixel ramp's two tones";
    EXPECT_EQ(tones[0].startNs + tones[0].lengthNs, tones[1].startNs) << "back to back";

    DeviceQueue device;
    SdlHost window(realTime.clock());
    ASSERT_TRUE(window.Open({false, 1, false, false, realTime.clock()}, "", &device));
    AudioPage page;
    WebHost browser(page, {false, 0, false, false, realTime.clock()});
    for (const PlayedTone& tone : tones) {
        window.PlayTone(tone.hz, tone.startNs, tone.lengthNs);
        browser.PlayTone(tone.hz, tone.startNs, tone.lengthNs);
    }

    // The same samples at the same places: the window's queue from its
    // first sample, the browser's sounds on the audio clock.
    EXPECT_EQ(device.played, page.heard());
    ASSERT_EQ(page.sounds.size(), tones.size());
    // Each starts where the emulated clock puts it after the first, and
    // lasts its emulated length, to the sample.
    const int64_t firstSample = page.sounds[0].startSample;
    EXPECT_EQ(firstSample, SamplesIn(soundLeadNs, speakerSampleRate));
    for (size_t i = 0; i < tones.size(); ++i) {
        const int64_t fromFirst = tones[i].startNs - tones[0].startNs;
        EXPECT_EQ(page.sounds[i].startSample - firstSample, SamplesIn(fromFirst, speakerSampleRate)) << i;
        EXPECT_EQ(static_cast<int64_t>(page.sounds[i].samples.size()),
                  SamplesIn(fromFirst + tones[i].lengthNs, speakerSampleRate) - SamplesIn(fromFirst, speakerSampleRate))
            << i;
    }
    EXPECT_EQ(window.Sound().Timeline().givenUpTo, browser.Timeline().givenUpTo);
}

TEST_F(WrittenRound, GapsStallsAndRunsAheadArePlacedAlikeToo) {
    // Tones 20 ms apart, one far ahead (the timeline starts again), one
    // behind what is given (a stall), back to back again.
    const std::vector<PlayedTone> tones = {{600, 0, 10'000'000},           {600, 30'000'000, 10'000'000},
                                           {440, 3'000'000'000, 5'000'000}, {440, 2'000'000'000, 5'000'000},
                                           {440, 2'005'000'000, 7'000'000}};
    DeviceQueue device;
    SdlHost window(realTime.clock());
    ASSERT_TRUE(window.Open({false, 1, false, false, realTime.clock()}, "", &device));
    AudioPage page;
    WebHost browser(page, {false, 0, false, false, realTime.clock()});
    for (const PlayedTone& tone : tones) {
        window.PlayTone(tone.hz, tone.startNs, tone.lengthNs);
        browser.PlayTone(tone.hz, tone.startNs, tone.lengthNs);
    }
    EXPECT_EQ(device.played, page.heard());
    ASSERT_EQ(page.sounds.size(), tones.size());
    EXPECT_EQ(page.sounds[1].startSample - page.sounds[0].startSample, 1323) << "30 ms of emulated time";
}

} // namespace
