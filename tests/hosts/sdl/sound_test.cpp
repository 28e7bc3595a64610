// The PC speaker's square waves, and the sound device under SDL's dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>

#include "hosts/sdl/sound.h"
#include "host/square_wave.h"

namespace {

std::vector<int16_t> wave(int hz, double seconds) {
    const int64_t total = SquareWaveSampleCount(seconds, speakerSampleRate);
    std::vector<int16_t> samples;
    SquareWaveSamples(hz, total, speakerSampleRate, 0, total, samples);
    return samples;
}

int signChanges(const std::vector<int16_t>& samples) {
    int changes = 0;
    int previous = 0;
    for (int16_t s : samples) {
        const int sign = (s > 0) - (s < 0);
        if (sign != 0 && previous != 0 && sign != previous) ++changes;
        if (sign != 0) previous = sign;
    }
    return changes;
}

TEST(SquareWave, ToneHasItsLengthPitchAndVolume) {
    // The 500-pixel ramp's tone: 300 Hz for one timer tick.
    const std::vector<int16_t> samples = wave(300, 1 / 18.2);
    EXPECT_EQ(samples.size(), 2423u);
    // 300 Hz for 1/18.2 s: 16.5 periods, two changes of sign each.
    EXPECT_NEAR(signChanges(samples), 33, 1);
    int16_t loudest = 0;
    for (int16_t s : samples) loudest = std::max<int16_t>(loudest, static_cast<int16_t>(std::abs(s)));
    EXPECT_EQ(loudest, speakerAmplitude);
}

TEST(SquareWave, FadesInAndOutWithoutAClick) {
    const std::vector<int16_t> samples = wave(440, 0.1);
    ASSERT_GT(samples.size(), 100u);
    EXPECT_EQ(samples.front(), 0);
    EXPECT_EQ(samples.back(), 0);
    // Next to the ends the wave is still quiet; past the fade it is at full volume.
    EXPECT_LT(std::abs(samples[1]), speakerAmplitude / 10);
    EXPECT_LT(std::abs(samples[samples.size() - 2]), speakerAmplitude / 10);
    EXPECT_EQ(std::abs(samples[speakerFadeSamples + 1]), speakerAmplitude);
}

TEST(SquareWave, PiecesJoinIntoTheWholeTone) {
    const std::vector<int16_t> whole = wave(523, 0.05);
    const auto total = static_cast<int64_t>(whole.size());
    std::vector<int16_t> joined, piece;
    for (int64_t first = 0; first < total; first += 100) {
        SquareWaveSamples(523, total, speakerSampleRate, first, std::min<int64_t>(100, total - first), piece);
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    EXPECT_EQ(joined, whole);
}

TEST(SquareWave, SilentOrEmptyWhereNoToneCanSound) {
    for (int hz : {0, -5, 30000}) {
        const std::vector<int16_t> samples = wave(hz, 0.01);
        EXPECT_EQ(samples.size(), 441u) << hz;
        EXPECT_EQ(std::count(samples.begin(), samples.end(), 0), 441) << hz;
    }
    for (double seconds : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(SquareWaveSampleCount(seconds, speakerSampleRate), 0) << seconds;
    }
    EXPECT_EQ(SquareWaveSampleCount(std::numeric_limits<double>::infinity(), speakerSampleRate),
              3600LL * speakerSampleRate);
    // A tone of a single sample: no room for a fade, and nothing out of range.
    std::vector<int16_t> one;
    SquareWaveSamples(440, 1, speakerSampleRate, 0, 1, one);
    EXPECT_EQ(one, std::vector<int16_t>{0});
}

TEST(SpeakerDevice, OpensMutedOrOnTheDummyDriverAndQueuesTones) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    for (bool mute : {true, false}) {
        OpenSound(mute);
        QueueSquareWave(300, 1 / 18.2);
        QueueSquareWave(300, 1 / 18.2);
        QueueSquareWave(0, 0.01);
        QueueSquareWave(440, 0);
        CloseSound();
    }
    QueueSquareWave(300, 0.1); // closed: silently nothing
}

// SDL's disk driver writes what the device plays to a file: the queued tones
// must come out one after the other, at their pitch and length.
TEST(SpeakerDevice, QueuedTonesPlayBackToBack) {
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("farrowick-sound-" + std::to_string(getpid()) + ".raw");
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    const std::string kept = previous != nullptr ? previous : "";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    OpenSound(true);
    QueueSquareWave(300, 0.1);
    CloseSound();
    EXPECT_FALSE(fs::exists(file)) << "muted, yet the device was opened";
    OpenSound(false);
    QueueSquareWave(300, 0.1);
    QueueSquareWave(600, 0.1);
    const auto expectedBytes = static_cast<std::uintmax_t>(2 * 2 * 4410 + 4096);
    for (int waited = 0; waited < 5000; waited += 20) {
        std::error_code error;
        if (fs::file_size(file, error) >= expectedBytes) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    CloseSound();
    if (previous != nullptr) {
        setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }

    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> played;
    int16_t sample = 0;
    while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) played.push_back(sample);
    fs::remove(file);
    const auto first = std::find_if(played.begin(), played.end(), [](int16_t s) { return s != 0; });
    const auto last = std::find_if(played.rbegin(), played.rend(), [](int16_t s) { return s != 0; });
    ASSERT_NE(first, played.end()) << "nothing played";
    const std::vector<int16_t> tones(first, last.base());
    EXPECT_NEAR(static_cast<double>(tones.size()), 2 * 4410, 4);
    // 30 periods of 300 Hz then 60 of 600 Hz: two changes of sign a period.
    EXPECT_NEAR(signChanges(tones), 2 * (30 + 60), 4);
    EXPECT_EQ(*std::max_element(tones.begin(), tones.end()), speakerAmplitude);
}

} // namespace
