// What the graphics card holds: video memory, the pages, the DAC. The kit
// writes it; the display scans the shown page out through the palette.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kit/kit_types.h"
#include "kit/kit_timing.h"
#include "kit/video_memory.h"

struct DacColour {
    uint8_t red = 0, green = 0, blue = 0; // 6-bit components, 0..63
    friend bool operator==(const DacColour&, const DacColour&) = default;
};

struct VideoState {
    VideoMemory memory;
    int drawPage = 0;
    int shownPage = 0;
    std::array<DacColour, 256> dac{};
    uint8_t dacIndex = 0;     // next entry a write to the data port goes to
    uint8_t dacComponent = 0; // 0 red, 1 green, 2 blue
    std::vector<int> discHalfWidths; // the kit's scratch: the half width of each row of a disc
};

// The card of the machine this thread runs (see kit_timing.h).
inline VideoState& video() { return *currentCard.video; }

// The current card as at power-on: video memory zero, page 0 drawn and shown, every
// palette entry black. The mode set starts from here too.
void ResetVideo();

// The standard VGA 256-colour palette that a mode set loads.
const std::array<DacColour, 256>& DefaultPalette();

// Page memory of a page (0 or 1), 512 KB, 800 bytes a row, to read.
inline const uint8_t* PageMemory(int page) { return video().memory.data() + (page & 1) * pageBytes; }

// The drawing page to draw on; the drawing marks what it writes.
inline uint8_t* DrawingPage() { return video().memory.UnmarkedPage(video().drawPage); }
inline void MarkPointDrawn(int y, int x) { video().memory.MarkPoint(video().drawPage, y, x); }
inline void MarkDrawn(int top, int bottom, int left, int right) {
    video().memory.MarkDrawn(video().drawPage, top, bottom, left, right);
}
