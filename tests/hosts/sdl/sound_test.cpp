// The PC speaker's square waves, and the sound device under SDL's dummy driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <limits>
#include <string>

#include "host_interface/square_wave.h"
#include "host_interface/tone_timeline.h"
#include "hosts/sdl/sound.h"
#include "support/scoped_env.h"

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

constexpr int64_t leadSamples = speakerSampleRate * soundLeadNs / 1'000'000'000;

TEST(SpeakerDevice, TheDummyDriversDeviceTakesEveryToneAndAMutedOneNone) {
    const ScopedEnv audioDriver = ScopedEnv::Defaulted("SDL_AUDIODRIVER", "dummy");
    // Two back-to-back timer ticks of 300 Hz, a pause, then a tone of no length.
    const int64_t tick = 54'925'416;
    for (bool mute : {true, false}) {
        SdlSound sound;
        sound.Open(mute);
        sound.QueueTone(300, 0, tick);
        sound.QueueTone(300, tick, tick);
        sound.Pause(true);
        sound.Pause(false);
        sound.QueueTone(440, 2 * tick, 0);
        EXPECT_EQ(sound.Timeline().givenUpTo, mute ? 0 : leadSamples + 4844) << "mute " << mute;
        EXPECT_EQ(sound.Timeline().anchored, !mute);
        sound.Close();
        sound.QueueTone(300, 3 * tick, tick); // closed: silently nothing
        EXPECT_EQ(sound.Timeline().givenUpTo, 0);
    }
}

// What the device is given to play, and a queue that has never run dry (or
// always has), or that refuses samples from a given count on.
class FakeQueue : public SampleQueue {
public:
    bool Queue(const int16_t* samples, size_t count) override {
        if (samples_.size() + count > refuseFrom) return false;
        samples_.insert(samples_.end(), samples, samples + count);
        return true;
    }
    size_t Queued() override { return stillQueued; }

    std::vector<int16_t> samples_;
    size_t stillQueued = 1;
    size_t refuseFrom = SIZE_MAX;
};

class SpeakerTimeline : public ::testing::Test {
protected:
    void SetUp() override { sound.Open(false, &queue); }

    // The lengths of the runs of silence (samples of 0) between sound.
    std::vector<size_t> silences() const {
        std::vector<size_t> runs;
        size_t run = 0;
        for (int16_t s : queue.samples_) {
            if (s == 0) {
                ++run;
                continue;
            }
            if (run > 0) runs.push_back(run);
            run = 0;
        }
        return runs;
    }
    FakeQueue queue;
    SdlSound sound;
};

TEST_F(SpeakerTimeline, TonesBackToBackFollowEachOtherToTheSample) {
    // The two 300 Hz tones of a 500-pixel ramp, one timer tick each.
    const int64_t tick = 54'925'416;
    sound.QueueTone(300, 1'000'000'000, tick);
    sound.QueueTone(300, 1'000'000'000 + tick, tick);
    ASSERT_EQ(queue.samples_.size(), static_cast<size_t>(leadSamples + 4844)); // two ticks, rounded once
    // The lead, then the only silence between them: the last sample of the
    // first tone and the first of the second, both at the fades' zero.
    const std::vector<size_t> runs = silences();
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0], static_cast<size_t>(leadSamples + 1));
    for (size_t i = 1; i < runs.size(); ++i) EXPECT_LE(runs[i], 2u) << "a gap inside or between the tones";
    EXPECT_NEAR(signChanges(queue.samples_), 2 * 33, 2);
    // The samples are the square waves themselves, each whole, one after the other.
    std::vector<int16_t> expected(static_cast<size_t>(leadSamples), 0);
    std::vector<int16_t> first, second;
    SquareWaveSamples(300, 2422, speakerSampleRate, 0, 2422, first);
    SquareWaveSamples(300, 2422, speakerSampleRate, 0, 2422, second);
    expected.insert(expected.end(), first.begin(), first.end());
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(queue.samples_, expected);
}

TEST_F(SpeakerTimeline, SilenceBetweenTonesIsTheEmulatedOne) {
    sound.QueueTone(600, 0, 10'000'000);
    sound.QueueTone(600, 30'000'000, 10'000'000); // 20 ms later than back to back
    const std::vector<size_t> runs = silences();
    ASSERT_FALSE(runs.empty());
    size_t longestInside = 0;
    for (size_t i = 1; i < runs.size(); ++i) longestInside = std::max(longestInside, runs[i]);
    EXPECT_EQ(longestInside, 882u + 2u); // 20 ms, and the fades' zeros at both ends
    EXPECT_EQ(queue.samples_.size(), static_cast<size_t>(leadSamples + int64_t{441} * 4)); // 40 ms from the first to the end
}

TEST_F(SpeakerTimeline, ADeviceThatRanOutStartsAgainALeadAhead) {
    sound.QueueTone(600, 0, 10'000'000);
    queue.stillQueued = 0; // everything played: the timeline no longer holds
    sound.QueueTone(600, 5'000'000'000, 10'000'000);
    EXPECT_EQ(queue.samples_.size(), static_cast<size_t>(2 * (leadSamples + 441)));
    queue.stillQueued = 1;
    // A clock that went back behind what is queued (a stall): a lead again, no overlap.
    sound.QueueTone(600, 4'000'000'000, 10'000'000);
    EXPECT_EQ(queue.samples_.size(), static_cast<size_t>(3 * (leadSamples + 441)));
}

TEST_F(SpeakerTimeline, ARefusedQueueLeavesTheTimelineWhereTheDeviceIs) {
    sound.QueueTone(600, 0, 10'000'000);
    const ToneTimeline before = sound.Timeline();
    queue.refuseFrom = queue.samples_.size(); // the device takes nothing more
    sound.QueueTone(600, 10'000'000, 10'000'000);
    EXPECT_EQ(sound.Timeline().givenUpTo, before.givenUpTo) << "nothing taken, nothing advanced";
    EXPECT_EQ(sound.Timeline().anchorSample, before.anchorSample);
    // Taken again: the next tone lies where the emulated clock puts it, on
    // what the device really has, with the silence of the one it missed.
    queue.refuseFrom = SIZE_MAX;
    sound.QueueTone(600, 20'000'000, 10'000'000);
    EXPECT_EQ(queue.samples_.size(), static_cast<size_t>(leadSamples + int64_t{441} * 3));
}

TEST_F(SpeakerTimeline, MutedQueuesNothing) {
    sound.Open(true, &queue);
    sound.QueueTone(300, 0, 100'000'000);
    EXPECT_TRUE(queue.samples_.empty());
}

} // namespace
