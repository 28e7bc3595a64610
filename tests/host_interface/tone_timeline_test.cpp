// The tone timeline: where a tone goes on a device's samples.
#include <gtest/gtest.h>

#include "host_interface/tone_timeline.h"

namespace {

constexpr int rate = 44100;
constexpr int64_t lead = 1764; // soundLeadNs at 44.1 kHz

TEST(ToneTimeline, SamplesAreRoundedAndNeverOverflow) {
    EXPECT_EQ(SamplesIn(0, rate), 0);
    EXPECT_EQ(SamplesIn(1'000'000'000, rate), rate);
    EXPECT_EQ(SamplesIn(11'337, rate), 0);  // half a sample less a bit
    EXPECT_EQ(SamplesIn(11'338, rate), 1);  // half a sample and a bit
    EXPECT_EQ(SamplesIn(-1'000'000'000, rate), -rate);
    EXPECT_EQ(SamplesIn(INT64_MAX, rate), INT64_MAX / 1'000'000'000 * rate + 37'696);
}

TEST(ToneTimeline, TonesFollowTheEmulatedClockWhileTheDeviceHasSound) {
    ToneTimeline line;
    TonePlace first = PlaceTone(line, rate, 5'000'000'000, 10'000'000, 0);
    EXPECT_EQ(first.startSample, lead) << "the first tone a lead ahead";
    EXPECT_EQ(first.endSample, lead + 441);
    line = first.after;
    // 20 ms after the first ended, the device still playing.
    const TonePlace second = PlaceTone(line, rate, 5'030'000'000, 10'000'000, 100);
    EXPECT_EQ(second.startSample, lead + 1323);
    EXPECT_EQ(second.endSample, lead + 1764);
    EXPECT_EQ(second.after.givenUpTo, lead + 1764);
    EXPECT_EQ(second.after.anchorSample, line.anchorSample) << "the same anchor";
}

TEST(ToneTimeline, StartsAgainWhenTheDeviceNoLongerMatches) {
    ToneTimeline line = PlaceTone({}, rate, 0, 10'000'000, 0).after; // given up to lead + 441
    struct Case {
        const char* what;
        int64_t startNs;
        int64_t played;
        int64_t expectedStart;
    };
    const Case cases[] = {
        {"the device ran out", 20'000'000, lead + 441, lead + 441 + lead},
        {"the clock went behind what is given", 0, 0, lead + 441 + lead},
        {"far ahead of what is given", 3'000'000'000, 0, lead + 441 + lead},
        // The browser's audio clock runs on through a pause of the game:
        // the tone goes a lead after the clock, not into the past.
        {"the device played on past it", 100'000'000, 50'000, 50'000 + lead},
    };
    for (const Case& c : cases) {
        const TonePlace place = PlaceTone(line, rate, c.startNs, 10'000'000, c.played);
        EXPECT_EQ(place.startSample, c.expectedStart) << c.what;
        EXPECT_EQ(place.endSample - place.startSample, 441) << c.what;
        EXPECT_EQ(place.after.anchorNs, c.startNs) << c.what;
    }
}

} // namespace
