/*
 * Keeps the page bytes last scanned out and compares the card's page with them row by row. Update
 * redraws and flags the rows that differ, and the pixels of the other rows stay from earlier
 * calls.
 */
#include "host_interface/shown_picture.h"

#include <cstring>

namespace {
constexpr size_t pixelCount = static_cast<size_t>(screenWidth) * screenHeight;
}

ShownPicture::ShownPicture()
    : pixels_(pixelCount, 0), shownPage_(pixelCount, 0), rowsChanged_(static_cast<size_t>(screenHeight), 1) {}

bool ShownPicture::Update(const VideoState& card, const ScanOutColours& colours) {
    // The same bytes give other colours under a new palette, which comparing bytes alone would
    // miss.
    const bool allRows = !shownOnce_ || card.dac != shownDac_;
    const uint8_t* page = ShownPageMemory(card);
    bool changed = false;
    for (int row = 0; row < screenHeight; ++row) {
        const size_t at = static_cast<size_t>(row) * screenWidth;
        const bool rowChanged = allRows || std::memcmp(page + at, shownPage_.data() + at, screenWidth) != 0;
        rowsChanged_[static_cast<size_t>(row)] = rowChanged;
        if (!rowChanged) continue;
        std::memcpy(shownPage_.data() + at, page + at, screenWidth);
        ScanOutRows(card, colours, row, 1, pixels_.data());
        changed = true;
    }
    shownDac_ = card.dac;
    shownOnce_ = true;
    return changed;
}
