#include "hosts/sdl/window_messages.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "hosts/sdl/window_layout.h"
#include "kit/font.h"

namespace {

constexpr int textScale = 2;
constexpr int margin = 8;
constexpr int lineGap = 4;
constexpr int cell = fontWidth * textScale;
constexpr size_t charactersALine = (pictureWidth - 2 * margin) / cell;
constexpr int markTop = 20; // under the game's top line of text

uint32_t& at(uint32_t* picture, int x, int y) {
    return picture[static_cast<size_t>(y) * pictureWidth + static_cast<size_t>(x)];
}

void dim(uint32_t* picture, int left, int top, int width, int height) {
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            uint32_t& p = at(picture, x, y);
            p = (p >> 2) & 0x3F3F3Fu; // a quarter of the picture's light shows through
        }
}

void drawText(const std::string& text, uint32_t* picture, int left, int top, int scale) {
    ForEachLitFontPixel(text, [&](int fontX, int fontY) {
        const int x0 = left + fontX * scale, y0 = top + fontY * scale;
        for (int y = y0; y < y0 + scale; ++y)
            for (int x = x0; x < x0 + scale; ++x) at(picture, x, y) = 0xFFFFFFu;
    });
}

// One line cut to most characters: the words before the path and its file
// name stay, the middle of the path goes.
std::string shortened(const std::string& line, size_t most) {
    if (line.size() <= most) return line;
    const size_t pathStart = line.find('/');
    const std::string dots = "...";
    if (pathStart != std::string::npos && pathStart + dots.size() < most) {
        const std::string head = line.substr(0, pathStart);
        const std::string path = line.substr(pathStart);
        const size_t room = most - head.size() - dots.size();
        const size_t name = path.size() - path.rfind('/');
        // The file name whole when it leaves a little of the path's start; else its end.
        const size_t kept = std::min(name, room > 4 ? room - 4 : room);
        const size_t front = room - kept;
        return head + path.substr(0, front) + dots + path.substr(path.size() - kept);
    }
    return line.substr(0, most - dots.size()) + dots;
}

} // namespace

std::vector<std::string> MessageLines(const std::string& text, size_t most) {
    if (text.size() <= most) return {text};
    const size_t reason = text.find(": ", text.find('/') == std::string::npos ? 0 : text.find('/'));
    if (reason == std::string::npos) return {shortened(text, most)};
    return {shortened(text.substr(0, reason), most), shortened(text.substr(reason + 2), most)};
}

int WindowMessageHeight(const std::string& text) {
    const int lines = static_cast<int>(MessageLines(text, charactersALine).size());
    return lines * fontHeight * textScale + (lines - 1) * lineGap + 2 * margin;
}

namespace {

// What the rows of the picture show: shown[y] counts the pixels unlike the
// one to their left in the rows above y.
std::vector<long> shownAbove(const uint32_t* picture) {
    std::vector<long> shown(pictureHeight + 1, 0);
    for (int y = 0; y < pictureHeight; ++y) {
        const uint32_t* row = picture + static_cast<size_t>(y) * pictureWidth;
        long edges = 0;
        for (int x = 1; x < pictureWidth; ++x) edges += row[x] != row[x - 1];
        shown[static_cast<size_t>(y) + 1] = shown[static_cast<size_t>(y)] + edges;
    }
    return shown;
}

long covered(const std::vector<long>& shown, const MessageBand& band) {
    const auto top = static_cast<size_t>(band.top), bottom = top + static_cast<size_t>(band.height);
    return shown[bottom] - shown[top];
}

MessageBand leastCovering(const std::vector<long>& shown, int height) {
    // Under the game's top line down to the foot, a few rows apart; the higher on a tie.
    constexpr int firstTop = markTop + fontHeight + 4, step = 8;
    MessageBand best{firstTop, height};
    long fewest = -1;
    for (int top = firstTop; top + height <= pictureHeight - 16; top += step) {
        const long here = covered(shown, {top, height});
        if (fewest < 0 || here < fewest) {
            fewest = here;
            best = {top, height};
        }
    }
    return best;
}

} // namespace

MessageBand LeastCoveringBand(const uint32_t* picture, int height) {
    return leastCovering(shownAbove(picture), height);
}

void DrawWindowMessage(const std::string& text, uint32_t* picture, const MessageBand& band) {
    dim(picture, 0, band.top, pictureWidth, band.height);
    int top = band.top + margin;
    for (const std::string& line : MessageLines(text, charactersALine)) {
        drawText(line, picture, (pictureWidth - static_cast<int>(line.size()) * cell) / 2, top, textScale);
        top += fontHeight * textScale + lineGap;
    }
}

MessageBand DrawWindowMark(const std::string& mark, uint32_t* picture) {
    constexpr int pad = 3;
    const int width = static_cast<int>(std::min<size_t>(mark.size(), 24)) * fontWidth + 2 * pad;
    const MessageBand rows{markTop, fontHeight + 2 * pad};
    const int left = pictureWidth - width - margin;
    dim(picture, left, rows.top, width, rows.height);
    drawText(mark.substr(0, 24), picture, left + pad, rows.top + pad, 1);
    return rows;
}

void WindowMessages::Show(std::string text, uint64_t nowMs, uint64_t forMs) {
    text_ = std::move(text);
    untilMs_ = nowMs + forMs;
    changed_ = true;
    placed_ = false;
}

void WindowMessages::SetMark(std::string mark) {
    changed_ = changed_ || mark != mark_;
    mark_ = std::move(mark);
}

bool WindowMessages::Showing(uint64_t nowMs) {
    // The deadline itself is already too late: a message shown at 1000 is seen up to 2999 and
    // dropped at 3000.
    if (!text_.empty() && nowMs >= untilMs_) {
        text_.clear();
        changed_ = true;
    }
    return !text_.empty();
}

bool WindowMessages::ChangedSinceAsked() { return std::exchange(changed_, false); }

const uint32_t* WindowMessages::Over(const uint32_t* picture, uint64_t nowMs, const uint8_t*& rowsChanged) {
    const bool message = Showing(nowMs);
    if (picture == nullptr || (!message && mark_.empty())) return picture;
    if (message) {
        // Placed on the first picture, and moved only when what comes under
        // it (a title drawn bit by bit) shows far more than another place.
        const std::vector<long> shown = shownAbove(picture);
        const MessageBand best = leastCovering(shown, WindowMessageHeight(text_));
        if (!placed_ || covered(shown, band_) > 2 * covered(shown, best) + 400) band_ = best;
        placed_ = true;
    }
    composed_.assign(picture, picture + static_cast<size_t>(pictureWidth) * pictureHeight);
    std::vector<MessageBand> drawn;
    if (!mark_.empty()) drawn.push_back(DrawWindowMark(mark_, composed_.data()));
    if (message) {
        DrawWindowMessage(text_, composed_.data(), band_);
        drawn.push_back(band_);
    }
    if (rowsChanged != nullptr) {
        // The drawn rows are drawn again with every picture: what lies under them may have changed.
        rows_.assign(rowsChanged, rowsChanged + pictureHeight);
        for (const MessageBand& band : drawn)
            std::fill(rows_.begin() + band.top, rows_.begin() + band.top + band.height, uint8_t{1});
        rowsChanged = rows_.data();
    }
    return composed_.data();
}
