// The default 256-colour palette and the DAC's write ports.
#include <gtest/gtest.h>

#include "kit/kit.h"
#include "kit_meter.h"
#include "kit/video_state.h"

namespace {

// Samples the table at the places where its rule changes. From entry 32 on there are nine wheels
// of 24 hues, three saturations at each of three intensities, and 32 + 9 * 24 = 248 is where the
// black entries begin. Within a wheel the pure hues are 4 entries apart: blue at 32, magenta at
// 36, red at 40.
TEST(Palette, DefaultPaletteHoldsTheStandardColours) {
    struct Case {
        int index;
        DacColour colour;
    };
    const Case cases[] = {
        // the 16 colours
        {0, {0, 0, 0}}, {1, {0, 0, 42}}, {2, {0, 42, 0}}, {3, {0, 42, 42}}, {4, {42, 0, 0}},
        {5, {42, 0, 42}}, {6, {42, 21, 0}}, {7, {42, 42, 42}}, {8, {21, 21, 21}}, {9, {21, 21, 63}},
        {10, {21, 63, 21}}, {11, {21, 63, 63}}, {12, {63, 21, 21}}, {13, {63, 21, 63}},
        {14, {63, 63, 21}}, {15, {63, 63, 63}},
        // the grey ramp
        {16, {0, 0, 0}}, {17, {5, 5, 5}}, {23, {24, 24, 24}}, {28, {45, 45, 45}}, {31, {63, 63, 63}},
        // the bright, fully saturated wheel: blue, magenta, red, yellow, green, cyan
        {32, {0, 0, 63}}, {33, {16, 0, 63}}, {36, {63, 0, 63}}, {37, {63, 0, 47}}, {40, {63, 0, 0}},
        {41, {63, 16, 0}}, {44, {63, 63, 0}}, {45, {47, 63, 0}}, {48, {0, 63, 0}}, {49, {0, 63, 16}},
        {52, {0, 63, 63}}, {53, {0, 47, 63}}, {55, {0, 16, 63}},
        // the paler wheels
        {56, {31, 31, 63}}, {64, {63, 31, 31}}, {79, {31, 39, 63}}, {80, {45, 45, 63}}, {103, {45, 49, 63}},
        // medium and low intensities
        {104, {0, 0, 28}}, {112, {28, 0, 0}}, {128, {14, 14, 28}}, {152, {20, 20, 28}}, {175, {20, 22, 28}},
        {176, {0, 0, 16}}, {200, {8, 8, 16}}, {224, {11, 11, 16}}, {236, {16, 16, 11}}, {247, {11, 12, 16}},
        // black at the end
        {248, {0, 0, 0}}, {255, {0, 0, 0}},
    };
    const auto& pal = DefaultPalette();
    for (const Case& c : cases) {
        EXPECT_EQ(pal[c.index], c.colour) << "entry " << c.index;
    }
    // Checks the entries not sampled above at least for range: a DAC component has six bits, so 63
    // is the largest value.
    for (const DacColour& e : pal) EXPECT_TRUE(e.red < 64 && e.green < 64 && e.blue < 64);
}

// Starts each test with the default palette loaded and the DAC at entry 0, red.
class PalettePorts : public ::testing::Test {
protected:
    void SetUp() override {
        ResetKitForTest();
        SetMode800x600();
    }
};

TEST_F(PalettePorts, IndexThenRedGreenBlueAndOnToTheNextEntry) {
    WritePort(dacWriteIndexPort, 12);
    // Six bytes after one index fill two entries, since the index moves on by itself after each
    // third byte. Entry 14, the next in line, must stay as it was.
    for (uint8_t v : {63, 0, 0, 1, 2, 3}) WritePort(dacDataPort, v);
    EXPECT_EQ(video().dac[12], (DacColour{63, 0, 0}));
    EXPECT_EQ(video().dac[13], (DacColour{1, 2, 3}));
    EXPECT_EQ(video().dac[14], DefaultPalette()[14]);
}

TEST_F(PalettePorts, KeepsSixBitsWrapsAndRestartsAtANewIndex) {
    WritePort(dacWriteIndexPort, 255);
    // Only the low six bits are kept: 0xFF becomes 63, 0x40 becomes 0 and 0x81 becomes 1.
    for (uint8_t v : {0xFF, 0x40, 0x81, 7, 8, 9}) WritePort(dacDataPort, v);
    EXPECT_EQ(video().dac[255], (DacColour{63, 0, 1}));
    EXPECT_EQ(video().dac[0], (DacColour{7, 8, 9})); // wrapped to entry 0

    WritePort(dacWriteIndexPort, 20);
    WritePort(dacDataPort, 30); // red of 20 only
    WritePort(dacWriteIndexPort, 21); // a new index starts again at red
    for (uint8_t v : {4, 5, 6}) WritePort(dacDataPort, v);
    // A component takes effect as soon as it is written, without waiting for the other two, so
    // entry 20 has its new red and keeps its default green and blue.
    EXPECT_EQ(video().dac[20], (DacColour{30, DefaultPalette()[20].green, DefaultPalette()[20].blue}));
    EXPECT_EQ(video().dac[21], (DacColour{4, 5, 6}));
}

TEST_F(PalettePorts, OtherPortsChangeNothing) {
    WritePort(dacWriteIndexPort, 40);
    // Stops after one component, in the middle of an entry, so that a port which wrongly restarted
    // or advanced the sequence would be noticed.
    WritePort(dacDataPort, 1);
    const VideoState* state = &video();
    // A copy, not a reference, because the palette is compared with it after the writes.
    const auto dac = state->dac;
    const uint8_t index = video().dacIndex, component = video().dacComponent;
    // 0x3C7 and 0x3CA lie directly on either side of the VGA's write index and data ports, so a
    // decoder that is one off would be caught.
    for (uint16_t port : {0x3C7, 0x3CA, 0x3DA, 0x61, 0x0, 0xFFFF}) WritePort(port, 9);
    EXPECT_EQ(video().dac, dac);
    EXPECT_EQ(video().dacIndex, index);
    EXPECT_EQ(video().dacComponent, component);
}

} // namespace
