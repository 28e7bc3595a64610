// The picture a host shows follows the card, scanning out again only the
// rows that changed, and all of them when the palette did.
#include "host_interface/shown_picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The flags tell of the latest Update only, so read them before the next one.
std::vector<int> changedRows(const ShownPicture& shown) {
    std::vector<int> rows;
    for (int row = 0; row < screenHeight; ++row)
        if (shown.RowsChanged()[row] != 0) rows.push_back(row);
    return rows;
}

// Compares with a full scan-out made afresh, so a row wrongly left out of an update shows up as
// stale pixels.
bool showsTheCard(const ShownPicture& shown, const VideoState& card) {
    const std::vector<uint32_t> whole = ScanOutPicture(card);
    return std::equal(whole.begin(), whole.end(), shown.Pixels());
}

TEST(ShownPicture, ScansOutOnlyWhatChangedAndAllAfterAPaletteChange) {
    auto card = std::make_unique<VideoState>(); // 1 MB: not on the stack
    // Red holds the low six bits of the index and green the high six, so all 256 colours differ
    // and any changed byte changes its pixel.
    for (int i = 0; i < 256; ++i) card->dac[static_cast<size_t>(i)] = {uint8_t(i % 64), uint8_t(i / 4), 7};
    for (size_t i = 0; i < card->memory.size(); ++i) card->memory[i] = static_cast<uint8_t>(i * 7 / 800);
    ShownPicture shown;
    ASSERT_TRUE(shown.Update(*card, ScanOutColoursOf(*card)));
    EXPECT_EQ(changedRows(shown).size(), static_cast<size_t>(screenHeight)) << "the first picture is all new";
    EXPECT_TRUE(showsTheCard(shown, *card));

    // An update without changes must also clear the flags the first picture set.
    EXPECT_FALSE(shown.Update(*card, ScanOutColoursOf(*card)));
    EXPECT_TRUE(changedRows(shown).empty());

    // The last pixel of row 10, which a comparison stopping short of the row's end would miss.
    card->memory[10 * screenWidth + 799] ^= 0x55;
    card->memory[pageBytes + 20 * screenWidth] ^= 0x55; // the page not shown
    ASSERT_TRUE(shown.Update(*card, ScanOutColoursOf(*card)));
    EXPECT_EQ(changedRows(shown), std::vector<int>{10});
    EXPECT_TRUE(showsTheCard(shown, *card));

    // Memory stays as it was, so the colours alone must cause this update.
    card->dac[3].red ^= 1;
    ASSERT_TRUE(shown.Update(*card, ScanOutColoursOf(*card)));
    EXPECT_EQ(changedRows(shown).size(), static_cast<size_t>(screenHeight)) << "a palette change recolours every row";
    EXPECT_TRUE(showsTheCard(shown, *card));

    // The byte changed earlier in row 20 of this page, while it was hidden, has to show now.
    card->shownPage = 1;
    ASSERT_TRUE(shown.Update(*card, ScanOutColoursOf(*card)));
    EXPECT_TRUE(showsTheCard(shown, *card));
}

} // namespace
