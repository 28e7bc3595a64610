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
        QueueTone(300, 0, 54'945'054);
        QueueTone(300, 54'945'054, 54'945'054);
        PauseSound(true);
        PauseSound(false);
        QueueTone(440, 200'000'000, 0);
        CloseSound();
    }
    QueueTone(300, 0, 100'000'000); // closed: silently nothing
}

// What the open device is given to play, and a queue that has never run dry
// or always has.
std::vector<int16_t> queuedSamples;
size_t stillQueued = 1;

class SpeakerTimeline : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        keptQueue = queueSpeakerSamples;
        keptQueued = speakerSamplesQueued;
        queuedSamples.clear();
        stillQueued = 1;
        queueSpeakerSamples = [](const int16_t* samples, size_t count) {
            queuedSamples.insert(queuedSamples.end(), samples, samples + count);
            return true;
        };
        speakerSamplesQueued = [] { return stillQueued; };
        OpenSound(false);
    }
    void TearDown() override {
        CloseSound();
        queueSpeakerSamples = keptQueue;
        speakerSamplesQueued = keptQueued;
    }
    // The lengths of the runs of silence (samples of 0) between sound.
    static std::vector<size_t> silences() {
        std::vector<size_t> runs;
        size_t run = 0;
        for (int16_t s : queuedSamples) {
            if (s == 0) {
                ++run;
                continue;
            }
            if (run > 0) runs.push_back(run);
            run = 0;
        }
        return runs;
    }
    static constexpr size_t leadSamples = speakerSampleRate * soundLeadNs / 1'000'000'000;
    bool (*keptQueue)(const int16_t*, size_t) = nullptr;
    size_t (*keptQueued)() = nullptr;
};

TEST_F(SpeakerTimeline, TonesBackToBackFollowEachOtherToTheSample) {
    // The two 300 Hz tones of a 500-pixel ramp, one timer tick each.
    const int64_t tick = 54'925'416;
    QueueTone(300, 1'000'000'000, tick);
    QueueTone(300, 1'000'000'000 + tick, tick);
    ASSERT_EQ(queuedSamples.size(), leadSamples + 4844); // two ticks, rounded once
    // The lead, then the only silence between them: the last sample of the
    // first tone and the first of the second, both at the fades' zero.
    const std::vector<size_t> runs = silences();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0], leadSamples + 1);
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_LE(runs[i], 2u) << "a gap inside or between the tones";
    EXPECT_NEAR(signChanges(queuedSamples), 2 * 33, 2);
}

TEST_F(SpeakerTimeline, SilenceBetweenTonesIsTheEmulatedOne) {
    QueueTone(600, 0, 10'000'000);
    QueueTone(600, 30'000'000, 10'000'000); // 20 ms later than back to back
    const std::vector<size_t> runs = silences();
    ASSERT_FALSE(runs.empty());
    size_t longestInside = 0;
    for (size_t i = 1; i < runs.size(); ++i) longestInside = std::max(longestInside, runs[i]);
    EXPECT_EQ(longestInside, 882u + 2u); // 20 ms, and the fades' zeros at both ends
    EXPECT_EQ(queuedSamples.size(), leadSamples + 441 * 4); // 40 ms from the first to the end
}

TEST_F(SpeakerTimeline, ADeviceThatRanOutStartsAgainALeadAhead) {
    QueueTone(600, 0, 10'000'000);
    stillQueued = 0; // everything played: the timeline no longer holds
    QueueTone(600, 5'000'000'000, 10'000'000);
    EXPECT_EQ(queuedSamples.size(), 2 * (leadSamples + 441));
    stillQueued = 1;
    // A clock that went back behind what is queued (a stall): a lead again, no overlap.
    QueueTone(600, 4'000'000'000, 10'000'000);
    EXPECT_EQ(queuedSamples.size(), 3 * (leadSamples + 441));
}

TEST_F(SpeakerTimeline, MutedQueuesNothing) {
    OpenSound(true);
    QueueTone(300, 0, 100'000'000);
    EXPECT_TRUE(queuedSamples.empty());
}

} // namespace
