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
    changed_.assign(forms_.size(), {});
    scaledSpan_.assign(forms_.size(), {});
    shown_.assign(sameWidth_ ? 0 : static_cast<size_t>(std::max(width, 0)) * forms_.size(), 0);
    shownIn_ = nullptr; // the next picture is drawn whole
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

void SharpScaler::findChanges(const uint32_t* picture, const uint8_t* rowsChanged, bool all) {
    const size_t width = static_cast<size_t>(width_);
    for (size_t row = 0; row < changed_.size(); ++row) {
        Span& changed = changed_[row];
        changed = {};
        if (!all && rowsChanged[row] == 0) continue;
        // At one host pixel a game pixel, the row is copied whole sooner than found out.
        if (sameWidth_) {
            changed = {0, width_};
            continue;
        }
        const uint32_t* now = picture + row * width;
        uint32_t* before = shown_.data() + row * width;
        if (all) {
            changed = {0, width_};
        } else {
            const int from = SameAtStart(now, before, width_);
            if (from < width_) changed = {from, width_ - SameAtEnd(now + from, before + from, width_ - from)};
        }
        if (changed.from < changed.to) std::copy(now + changed.from, now + changed.to, before + changed.from);
    }
    // A game row is scaled across for the changes of its neighbours too,
    // which the host rows that mix it with them show.
    for (size_t row = 0; row < changed_.size(); ++row) {
        Span span{width_, 0};
        for (size_t near = row == 0 ? 0 : row - 1; near <= row + 1 && near < changed_.size(); ++near) {
            if (changed_[near].from >= changed_[near].to) continue;
            span = {std::min(span.from, changed_[near].from), std::max(span.to, changed_[near].to)};
        }
        scaledSpan_[row] = span.from < span.to ? Span{std::max(span.from - 1, 0), span.to} : Span{};
    }
}

SharpScaler::Span SharpScaler::hostColumns(Span pixels) const {
    if (pixels.from >= pixels.to) return {};
    if (sameWidth_) return pixels;
    if (!byRuns_) return {0, ToWidth()};
    // The pixel to the left's last column may mix in the first.
    const int from = std::max(pixels.from - 1, 0);
    return {columnStart_[static_cast<size_t>(from)], columnStart_[static_cast<size_t>(pixels.to)]};
}

const uint32_t* SharpScaler::scaledRow(const uint32_t* picture, int row, int keepRow, uint32_t* into) {
    const uint32_t* source = picture + static_cast<size_t>(row) * static_cast<size_t>(width_);
    if (sameWidth_) return source;
    for (int slot = 0; slot < 2; ++slot)
        if (rowInSlot_[slot] == row) return slotPixels_[slot];
    const int slot = rowInSlot_[0] == keepRow ? 1 : 0;
    uint32_t* out = into != nullptr ? into : rowBuffers_[slot].data();
    if (byRuns_) {
        const Span span = scaledSpan_[static_cast<size_t>(row)];
        ScaleRowAcross({width_, columnStart_.data(), borderWeight_.data()}, source, out, span.from, span.to);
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

void SharpScaler::drawRow(const uint32_t* picture, int row, uint32_t* target, int from, int to) {
    // Most of the game's rows are one colour from end to end: a fill then,
    // which writes the host row without reading anything (but a row as wide
    // as the picture's is copied as soon as looked at).
    if (!sameWidth_ && oneColour(picture, row)) {
        std::fill(target + from, target + to, picture[static_cast<size_t>(row) * static_cast<size_t>(width_)]);
        return;
    }
    const uint32_t* scaled = scaledRow(picture, row, row - 1, target);
    if (scaled != target) std::copy(scaled + from, scaled + to, target + from);
}

const std::vector<SharpScaler::RowSpan>& SharpScaler::Scale(const uint32_t* picture, uint32_t* out, int outPitch,
                                                             const uint8_t* rowsChanged) {
    // A new picture: the rows scaled across for the last one are stale.
    rowInSlot_[0] = rowInSlot_[1] = -1;
    std::fill(forms_.begin(), forms_.end(), RowForm::unknown);
    drawn_.clear();
    findChanges(picture, rowsChanged, rowsChanged == nullptr || out != shownIn_ || outPitch != shownPitch_);
    shownIn_ = out;
    shownPitch_ = outPitch;
    const size_t width = static_cast<size_t>(width_);
    const int toHeight = ToHeight();
    const size_t pitch = static_cast<size_t>(outPitch);
    auto changed = [&](int row) { return changed_[static_cast<size_t>(row)]; };
    auto any = [](Span s) { return s.from < s.to; };

    for (int y = 0; y < toHeight; ++y) {
        const ScaleTap tap = rows_[static_cast<size_t>(y)];
        const bool mixes = tap.nextWeight != 0;
        Span pixels = changed(tap.first);
        if (mixes && any(changed(tap.next))) {
            const Span lower = changed(tap.next);
            pixels = any(pixels) ? Span{std::min(pixels.from, lower.from), std::max(pixels.to, lower.to)} : lower;
        }
        if (!any(pixels)) continue;
        const Span columns = hostColumns(pixels);
        if (!drawn_.empty() && drawn_.back().last + 1 == y) {
            RowSpan& span = drawn_.back();
            span = {span.first, y, std::min(span.left, columns.from), std::max(span.right, columns.to)};
        } else {
            drawn_.push_back({y, y, columns.from, columns.to});
        }
        uint32_t* target = out + static_cast<size_t>(y) * pitch;
        if (!mixes) {
            drawRow(picture, tap.first, target, columns.from, columns.to);
            continue;
        }
        const uint32_t* upperRow = picture + static_cast<size_t>(tap.first) * width;
        const uint32_t* lowerRow = picture + static_cast<size_t>(tap.next) * width;
        const bool upperOne = oneColour(picture, tap.first), lowerOne = oneColour(picture, tap.next);
        uint32_t* const into = target + columns.from;
        const int count = columns.to - columns.from;
        if (upperOne && lowerOne) {
            std::fill_n(into, count, MixColours(upperRow[0], lowerRow[0], tap.nextWeight));
            continue;
        }
        if (upperOne == lowerOne && std::memcmp(upperRow, lowerRow, width * sizeof(uint32_t)) == 0) {
            drawRow(picture, tap.first, target, columns.from, columns.to);
            continue;
        }
        // The host row below, when it shows the lower game row alone and is
        // drawn in this pass too, gets that row scaled across straight away.
        uint32_t* below = nullptr;
        if (y + 1 < toHeight && rows_[static_cast<size_t>(y) + 1].first == tap.next &&
            rows_[static_cast<size_t>(y) + 1].nextWeight == 0 && any(changed(tap.next)))
            below = target + pitch;
        if (upperOne) {
            const uint32_t* lower = scaledRow(picture, tap.next, tap.first, below);
            MixRowWithColour(into, lower + columns.from, upperRow[0], count, 256 - tap.nextWeight);
        } else if (lowerOne) {
            const uint32_t* upper = scaledRow(picture, tap.first, tap.next);
            MixRowWithColour(into, upper + columns.from, lowerRow[0], count, tap.nextWeight);
        } else {
            const uint32_t* upper = scaledRow(picture, tap.first, tap.next);
            const uint32_t* lower = scaledRow(picture, tap.next, tap.first, below);
            MixRows(into, upper + columns.from, lower + columns.from, count, tap.nextWeight);
        }
    }
    return drawn_;
}
