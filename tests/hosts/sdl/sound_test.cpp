// The PC speaker's square waves, and the sound device under SDL's dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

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

// What the open device is given to play: the queued tones one after the
// other, at their pitch and length, with nothing between them.
std::vector<int16_t> queuedSamples;

TEST(SpeakerDevice, QueuedTonesPlayBackToBack) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto kept = queueSpeakerSamples;
    queuedSamples.clear();
    queueSpeakerSamples = [](const int16_t* samples, size_t count) {
        queuedSamples.insert(queuedSamples.end(), samples, samples + count);
        return true;
    };
    OpenSound(true);
    QueueSquareWave(300, 0.1);
    EXPECT_TRUE(queuedSamples.empty()) << "muted, yet tones were queued";
    OpenSound(false);
    QueueSquareWave(300, 0.1);
    QueueSquareWave(600, 0.1);
    CloseSound();
    queueSpeakerSamples = kept;

    ASSERT_EQ(queuedSamples.size(), 2u * 4410u);
    const std::vector<int16_t> first(queuedSamples.begin(), queuedSamples.begin() + 4410);
    const std::vector<int16_t> second(queuedSamples.begin() + 4410, queuedSamples.end());
    // 30 periods of 300 Hz then 60 of 600 Hz: two changes of sign a period.
    EXPECT_NEAR(signChanges(first), 2 * 30, 2);
    EXPECT_NEAR(signChanges(second), 2 * 60, 2);
    EXPECT_EQ(*std::max_element(queuedSamples.begin(), queuedSamples.end()), speakerAmplitude);
}

} // namespace
