#include "host_interface/sharp_scaler.h"

#include <algorithm>
#include <cstring>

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
    for (int slot = 0; slot < 2; ++slot) {
        rowBuffers_[slot].assign(static_cast<size_t>(std::max(toWidth, 0)), 0);
        rowInBuffer_[slot] = -1;
    }
}

const uint32_t* SharpScaler::scaledRow(const uint32_t* picture, int row, int keepRow) {
    const uint32_t* source = picture + static_cast<size_t>(row) * static_cast<size_t>(width_);
    if (sameWidth_) return source;
    for (int slot = 0; slot < 2; ++slot)
        if (rowInBuffer_[slot] == row) return rowBuffers_[slot].data();
    const int slot = rowInBuffer_[0] == keepRow ? 1 : 0;
    uint32_t* out = rowBuffers_[slot].data();
    const size_t count = columns_.size();
    const ScaleTap* taps = columns_.data();
    // Most of the game's rows are one colour from end to end: no mixing then.
    if (std::memcmp(source, source + 1, (static_cast<size_t>(width_) - 1) * sizeof(uint32_t)) == 0) {
        std::fill(out, out + count, source[0]);
    } else {
        // No branch on the weight: a mix with weight 0 is the colour itself.
        for (size_t x = 0; x < count; ++x)
            out[x] = MixColours(source[taps[x].first], source[taps[x].next], taps[x].nextWeight);
    }
    rowInBuffer_[slot] = row;
    return out;
}

const std::vector<SharpScaler::RowSpan>& SharpScaler::Scale(const uint32_t* picture, uint32_t* out, int outPitch,
                                                             const uint8_t* rowsChanged) {
    // A new picture: the rows scaled across for the last one are stale.
    rowInBuffer_[0] = rowInBuffer_[1] = -1;
    drawn_.clear();
    const size_t width = static_cast<size_t>(width_);
    auto changed = [&](int row) { return rowsChanged == nullptr || rowsChanged[row] != 0; };

    const size_t rowBytes = columns_.size() * sizeof(uint32_t);
    for (size_t y = 0; y < rows_.size(); ++y) {
        const ScaleTap tap = rows_[y];
        const bool mixes = tap.nextWeight != 0;
        if (!changed(tap.first) && !(mixes && changed(tap.next))) continue;
        if (!drawn_.empty() && drawn_.back().last + 1 == static_cast<int>(y)) drawn_.back().last = static_cast<int>(y);
        else drawn_.push_back({static_cast<int>(y), static_cast<int>(y)});
        uint32_t* target = out + y * static_cast<size_t>(outPitch);
        const uint32_t* upper = scaledRow(picture, tap.first, tap.first + 1);
        const bool sameRows = !mixes || std::memcmp(picture + static_cast<size_t>(tap.first) * width,
                                                    picture + static_cast<size_t>(tap.next) * width,
                                                    width * sizeof(uint32_t)) == 0;
        if (sameRows) {
            std::memcpy(target, upper, rowBytes);
            continue;
        }
        const uint32_t* lower = scaledRow(picture, tap.first + 1, tap.first);
        for (size_t x = 0; x < columns_.size(); ++x) target[x] = MixColours(upper[x], lower[x], tap.nextWeight);
    }
    return drawn_;
}
