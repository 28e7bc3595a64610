// The picture scaled to any size while keeping its pixels sharp: every host
// pixel shows one game pixel, except the pixels on the border between two,
// which mix them by how much of each they cover. It looks like scaling up by
// the next whole multiple and then smoothly down, in one pass, and a
// scrolling picture does not shimmer as plain nearest-neighbour would.
#pragma once

#include <cstdint>
#include <vector>

// Where a host column (or row) takes its colour from: game pixel first, and
// how much of the next one it mixes in, 0 to 256. next is first + 1, or
// first itself at the last pixel, so that mixing never reads past the row.
struct ScaleTap {
    int first = 0;
    int nextWeight = 0;
    int next = 0;
};

// The taps of a host size of `to` pixels over `from` game pixels.
std::vector<ScaleTap> SharpScaleTaps(int from, int to);

// Mixes two 0x00RRGGBB colours, weight 0 (all a) to 256 (all b).
inline uint32_t MixColours(uint32_t a, uint32_t b, int weight) {
    const uint32_t keep = static_cast<uint32_t>(256 - weight), take = static_cast<uint32_t>(weight);
    const uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * take) >> 8) & 0x00FF00u;
    return redBlue | green;
}

class SharpScaler {
public:
    // Prepares for a picture of width x height scaled to toWidth x toHeight.
    void Prepare(int width, int height, int toWidth, int toHeight);
    int ToWidth() const { return static_cast<int>(columns_.size()); }
    int ToHeight() const { return static_cast<int>(rows_.size()); }

    // Scales picture (width x height, row by row) into out, whose rows are
    // outPitch pixels apart. With rowsChanged (a flag a game row), only the
    // host rows that show a changed game row are drawn, and of them only the
    // columns that show its changed pixels (against the picture this scaler
    // drew last into the same out); the spans of host rows drawn come back,
    // with the columns drawn in them, so that only they need to reach the
    // screen. Without rowsChanged, every pixel is drawn.
    struct RowSpan {
        int first = 0, last = 0; // host rows
        int left = 0, right = 0; // host columns left to right - 1
    };
    const std::vector<RowSpan>& Scale(const uint32_t* picture, uint32_t* out, int outPitch,
                                      const uint8_t* rowsChanged = nullptr);

private:
    // What a game row is in the picture being scaled: found out when first asked.
    enum class RowForm : uint8_t { unknown, oneColour, varied };
    bool oneColour(const uint32_t* picture, int row);
    // Game row `row` scaled across: kept where it was made (a host row
    // drawn already, or a buffer), made in `into` when given (a host row
    // about to be drawn), else in a buffer, leaving the one that holds
    // keepRow alone.
    const uint32_t* scaledRow(const uint32_t* picture, int row, int keepRow, uint32_t* into = nullptr);
    // Host row target showing game row `row` alone, in host columns from to to - 1.
    void drawRow(const uint32_t* picture, int row, uint32_t* target, int from, int to);
    // Which game pixels changed, row by row, against shown_; shown_ brought up to date.
    void findChanges(const uint32_t* picture, const uint8_t* rowsChanged, bool all);
    // The host columns that show game pixels from to to - 1, and those whose
    // border column mixes them in.
    struct Span {
        int from = 0, to = 0;
    };
    Span hostColumns(Span pixels) const;

    int width_ = 0;
    bool sameWidth_ = false; // columns one to one: rows are taken as they are
    bool byRuns_ = false;    // wider than the picture: rows are scaled across run by run
    std::vector<ScaleTap> columns_, rows_;
    std::vector<int> columnStart_, borderWeight_; // for byRuns_
    std::vector<uint32_t> rowBuffers_[2];
    int rowInSlot_[2] = {-1, -1}; // game rows already scaled across, and where
    const uint32_t* slotPixels_[2] = {nullptr, nullptr};
    std::vector<RowForm> forms_;
    std::vector<uint32_t> shown_;       // the picture drawn last, for what changed (none at one to one)
    const uint32_t* shownIn_ = nullptr; // into which out, at which pitch
    int shownPitch_ = 0;
    std::vector<Span> changed_, scaledSpan_; // a game row's pixels changed, and those it is scaled across for
    std::vector<RowSpan> drawn_;
};
