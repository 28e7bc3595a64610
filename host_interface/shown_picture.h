// The picture a host shows, kept in step with the card: at each refresh only
// the rows of the shown page whose bytes changed are scanned out again (all
// of them when the palette changed), so that a host draws only what moved.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kit/scan_out.h"
#include "kit/video_state.h"

class ShownPicture {
public:
    ShownPicture();

    // Brings the picture up to date with card, the palette's entries given
    // in the host's own pixel layout. True when any row changed.
    bool Update(const VideoState& card, const ScanOutColours& colours);

    // 800 x 600 pixels, row by row.
    const uint32_t* Pixels() const { return pixels_.data(); }
    // One flag a row: did it change at the last Update?
    const uint8_t* RowsChanged() const { return rowsChanged_.data(); }

private:
    bool shownOnce_ = false;
    std::vector<uint32_t> pixels_;
    std::vector<uint8_t> shownPage_; // the bytes the pixels were scanned from
    std::array<DacColour, 256> shownDac_{};
    std::vector<uint8_t> rowsChanged_;
};
