#include "host_interface/sharp_scaler.h"

#include <algorithm>
#include <cstring>

#include "host_interface/scaled_rows.h"

std::vector<ScaleTap> SharpScaleTaps(int from, int to) {
    std::vector<ScaleTap> taps(static_cast<size_t>(std::max(to, 0)));
    if (from <= 0 || to <= 0) return taps;
    for (int x = 0; x < to; ++x) {
        ScaleTap& tap = taps[static_cast<size_t>(x)];
        if (to < from) {
            // Smaller than the picture: plain linear sampling at the pixel's centre.
            const int64_t centre256 = ((2 * int64_t{x} + 1) * from * 256) / (2 * int64_t{to}) - 128;
            const int64_t clamped = std::clamp<int64_t>(centre256, 0, int64_t{from - 1} * 256);
            tap = {static_cast<int>(clamped / 256), static_cast<int>(clamped % 256), 0};
            continue;
        }
        // Host pixel x spans [x, x + 1); game pixel i spans [i, i + 1) * to / from.
        // The host pixel lies in game pixel `first`, or crosses into the next:
        // then it takes the part past the border from that one.
        tap.first = static_cast<int>(int64_t{x} * from / to);
        const int64_t pastBorder = int64_t{x + 1} * from - int64_t{tap.first + 1} * to; // in 1/from
        if (pastBorder > 0) tap.nextWeight = static_cast<int>((pastBorder * 256 + from / 2) / from);
    }
    for (ScaleTap& tap : taps) tap.next = std::min(tap.first + 1, from - 1);
    return taps;
}

void SharpScaler::Prepare(int width, int height, int toWidth, int toHeight) {
    width_ = width;
    sameWidth_ = width == toWidth;
    columns_ = SharpScaleTaps(width, toWidth);
    rows_ = SharpScaleTaps(height, toHeight);
    forms_.assign(static_cast<size_t>(std::max(height, 0)), RowForm::unknown);
    for (int slot = 0; slot < 2; ++slot) {
        rowBuffers_[slot].assign(static_cast<size_t>(std::max(toWidth, 0)), 0);
        rowInSlot_[slot] = -1;
    }
    // Wider than the picture, every game column has host columns of its
    // own, the last of them mixing in the next column or not.
    byRuns_ = width > 0 && toWidth > width;
    columnStart_.assign(static_cast<size_t>(std::max(width, 0)) + 1, 0);
    borderWeight_.assign(static_cast<size_t>(std::max(width, 0)), 0);
    if (!byRuns_) return;
    for (int x = toWidth - 1; x >= 0; --x)
        columnStart_[static_cast<size_t>(columns_[static_cast<size_t>(x)].first)] = x;
    columnStart_[static_cast<size_t>(width)] = toWidth;
    for (int i = 0; i < width; ++i) {
        const size_t at = static_cast<size_t>(i);
        borderWeight_[at] = columns_[static_cast<size_t>(columnStart_[at + 1] - 1)].nextWeight;
    }
}

bool SharpScaler::oneColour(const uint32_t* picture, int row) {
    RowForm& form = forms_[static_cast<size_t>(row)];
    if (form == RowForm::unknown) {
        const uint32_t* source = picture + static_cast<size_t>(row) * static_cast<size_t>(width_);
        const bool same = std::memcmp(source, source + 1, (static_cast<size_t>(width_) - 1) * sizeof(uint32_t)) == 0;
        form = same ? RowForm::oneColour : RowForm::varied;
    }
    return form == RowForm::oneColour;
}

const uint32_t* SharpScaler::scaledRow(const uint32_t* picture, int row, int keepRow, uint32_t* into) {
    const uint32_t* source = picture + static_cast<size_t>(row) * static_cast<size_t>(width_);
    if (sameWidth_) return source;
    for (int slot = 0; slot < 2; ++slot)
        if (rowInSlot_[slot] == row) return slotPixels_[slot];
    const int slot = rowInSlot_[0] == keepRow ? 1 : 0;
    uint32_t* out = into != nullptr ? into : rowBuffers_[slot].data();
    if (byRuns_) {
        ScaleRowAcross({width_, columnStart_.data(), borderWeight_.data()}, source, out);
    } else {
        // No branch on the weight: a mix with weight 0 is the colour itself.
        const size_t count = columns_.size();
        const ScaleTap* taps = columns_.data();
        for (size_t x = 0; x < count; ++x)
            out[x] = MixColours(source[taps[x].first], source[taps[x].next], taps[x].nextWeight);
    }
    rowInSlot_[slot] = row;
    slotPixels_[slot] = out;
    return out;
}

void SharpScaler::drawRow(const uint32_t* picture, int row, uint32_t* target) {
    // Most of the game's rows are one colour from end to end: a fill then,
    // which writes the host row without reading anything.
    if (oneColour(picture, row)) {
        std::fill_n(target, columns_.size(), picture[static_cast<size_t>(row) * static_cast<size_t>(width_)]);
        return;
    }
    const uint32_t* scaled = scaledRow(picture, row, row - 1, target);
    if (scaled != target) std::memcpy(target, scaled, columns_.size() * sizeof(uint32_t));
}

const std::vector<SharpScaler::RowSpan>& SharpScaler::Scale(const uint32_t* picture, uint32_t* out, int outPitch,
                                                             const uint8_t* rowsChanged) {
    // A new picture: the rows scaled across for the last one are stale.
    rowInSlot_[0] = rowInSlot_[1] = -1;
    std::fill(forms_.begin(), forms_.end(), RowForm::unknown);
    drawn_.clear();
    const size_t width = static_cast<size_t>(width_);
    const int toWidth = ToWidth(), toHeight = ToHeight();
    const size_t pitch = static_cast<size_t>(outPitch);
    auto changed = [&](int row) { return rowsChanged == nullptr || rowsChanged[row] != 0; };

    for (int y = 0; y < toHeight; ++y) {
        const ScaleTap tap = rows_[static_cast<size_t>(y)];
        const bool mixes = tap.nextWeight != 0;
        if (!changed(tap.first) && !(mixes && changed(tap.next))) continue;
        if (!drawn_.empty() && drawn_.back().last + 1 == y) drawn_.back().last = y;
        else drawn_.push_back({y, y});
        uint32_t* target = out + static_cast<size_t>(y) * pitch;
        if (!mixes) {
            drawRow(picture, tap.first, target);
            continue;
        }
        const uint32_t* upperRow = picture + static_cast<size_t>(tap.first) * width;
        const uint32_t* lowerRow = picture + static_cast<size_t>(tap.next) * width;
        const bool upperOne = oneColour(picture, tap.first), lowerOne = oneColour(picture, tap.next);
        if (upperOne && lowerOne) {
            std::fill_n(target, toWidth, MixColours(upperRow[0], lowerRow[0], tap.nextWeight));
            continue;
        }
        if (upperOne == lowerOne && std::memcmp(upperRow, lowerRow, width * sizeof(uint32_t)) == 0) {
            drawRow(picture, tap.first, target);
            continue;
        }
        // The host row below, when it shows the lower game row alone and is
        // drawn in this pass too, gets that row scaled across straight away.
        uint32_t* below = nullptr;
        if (y + 1 < toHeight && rows_[static_cast<size_t>(y) + 1].first == tap.next &&
            rows_[static_cast<size_t>(y) + 1].nextWeight == 0 && changed(tap.next))
            below = target + pitch;
        if (upperOne) {
            const uint32_t* lower = scaledRow(picture, tap.next, tap.first, below);
            MixRowWithColour(target, lower, upperRow[0], toWidth, 256 - tap.nextWeight);
        } else if (lowerOne) {
            MixRowWithColour(target, scaledRow(picture, tap.first, tap.next), lowerRow[0], toWidth, tap.nextWeight);
        } else {
            const uint32_t* upper = scaledRow(picture, tap.first, tap.next);
            const uint32_t* lower = scaledRow(picture, tap.next, tap.first, below);
            MixRows(target, upper, lower, toWidth, tap.nextWeight);
        }
    }
    return drawn_;
}
