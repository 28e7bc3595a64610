// Short messages on the window (where a screenshot or a clip went, why a
// key did nothing), shown for two seconds. The host draws them over a copy
// of the game's picture as it goes to the window: the game's video memory
// and the picture a screenshot saves never hold them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint64_t windowMessageMs = 2000;

class WindowMessages {
public:
    // Shows text from nowMs for two seconds, in place of the one before.
    void Show(std::string text, uint64_t nowMs);
    // Whether a message is to be seen at nowMs; the one that has had its
    // time is dropped.
    bool Showing(uint64_t nowMs);
    // Whether the message appeared or went since the last call: the window
    // then draws the picture again.
    bool ChangedSinceAsked();
    const std::string& Text() const { return text_; }

    // The picture to send to the window: picture itself when no message is
    // shown, else a copy of it with the message over its foot. rowsChanged
    // (a flag a row, or nullptr) becomes the rows to draw again.
    const uint32_t* Over(const uint32_t* picture, uint64_t nowMs, const uint8_t*& rowsChanged);

private:
    std::string text_;
    uint64_t untilMs_ = 0;
    bool changed_ = false;
    std::vector<uint32_t> composed_;
    std::vector<uint8_t> rows_;
};

// The message's box drawn into an 800 x 600 picture: the text in the kit's
// font, white on a dark band across the foot of the picture.
void DrawWindowMessage(const std::string& text, uint32_t* picture);

// The window's messages.
WindowMessages& TheWindowMessages();
