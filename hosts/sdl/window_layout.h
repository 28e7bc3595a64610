// Where the 800 x 600 picture goes in the host window, and how big the window starts.
#pragma once

#include <string>

inline constexpr int pictureWidth = 800;
inline constexpr int pictureHeight = 600;

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PictureRect&) const = default;
};

// The picture in a window of w x h pixels: the largest whole-number scale
// that fits, centred; in a window smaller than the picture, the largest 4:3
// rectangle, centred. The rest is black bars.
PictureRect LetterboxRect(int windowWidth, int windowHeight);

// The largest whole-number scale of the picture that fits a desktop area (at least 1).
int LargestScaleThatFits(int areaWidth, int areaHeight);

// Screenshot n's file name: farrowick-0001.png for 1.
std::string ScreenshotFileName(int n);
