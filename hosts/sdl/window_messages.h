// Short messages on the window (where a screenshot or a clip went, why a
// key did nothing), shown for two seconds, and a small mark that stays (a
// replay's). The host draws them over a copy of the game's picture as it
// goes to the window: the game's video memory and the picture a screenshot
// saves never hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint64_t windowMessageMs = 2000;
inline constexpr uint64_t windowWarningMs = 8000; // a warning at the start, over the title

// The rows of the picture a message's band takes.
struct MessageBand {
    int top = 0, height = 0;
    bool operator==(const MessageBand&) const = default;
};

class WindowMessages {
public:
    // Shows text from nowMs for two seconds (or forMs), in place of the one before.
    void Show(std::string text, uint64_t nowMs, uint64_t forMs = windowMessageMs);
    // Whether a message is to be seen at nowMs; the one that has had its
    // time is dropped.
    bool Showing(uint64_t nowMs);
    // Whether the message appeared or went since the last call: the window
    // then draws the picture again.
    bool ChangedSinceAsked();
    const std::string& Text() const { return text_; }
    // A word kept in a corner of the window until it is set to "" ("Replay").
    void SetMark(std::string mark);

    // The picture to send to the window: picture itself when nothing is
    // shown, else a copy of it with the message and the mark over it.
    // rowsChanged (a flag a row, or nullptr) becomes the rows to draw again.
    const uint32_t* Over(const uint32_t* picture, uint64_t nowMs, const uint8_t*& rowsChanged);

private:
    std::string text_;
    std::string mark_;
    uint64_t untilMs_ = 0;
    bool changed_ = false;
    bool placed_ = false; // the band is chosen on the first picture the message covers
    MessageBand band_;
    std::vector<uint32_t> composed_;
    std::vector<uint8_t> rows_;
};

// The lines a message is shown in, each at most `most` characters: one line
// when it fits, else the reason after its first ": " on a second line; a
// line too long keeps its words before the path and the path's file name,
// and loses the middle of the path ("Saved /home/...e/farrowick-0001.png").
std::vector<std::string> MessageLines(const std::string& text, size_t most);

// Where a band of `height` rows covers least of the picture: of the places
// a few rows apart from under the game's top line to the foot, the one with
// the fewest pixels unlike the pixel to their left (text, lines, the bike),
// the higher one on a tie.
MessageBand LeastCoveringBand(const uint32_t* picture, int height);

// The message's band drawn into an 800 x 600 picture at band: the text in
// the kit's font, white on a dark band across the picture.
void DrawWindowMessage(const std::string& text, uint32_t* picture, const MessageBand& band);
// Its height for the text.
int WindowMessageHeight(const std::string& text);

// The mark in the picture's top right corner, small, on a dark box; its rows.
MessageBand DrawWindowMark(const std::string& mark, uint32_t* picture);
