// Letterboxing the picture with sharp, whole-number scaled pixels.
#include "hosts/sdl/window_layout.h"

#include <algorithm>
#include <cstdio>

PictureRect LetterboxRect(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    const int scale = std::min(windowWidth / pictureWidth, windowHeight / pictureHeight);
    int w = 0, h = 0;
    if (scale >= 1) {
        w = pictureWidth * scale;
        h = pictureHeight * scale;
    } else if (windowWidth * 3 <= windowHeight * 4) {
        w = windowWidth;
        h = windowWidth * 3 / 4;
    } else {
        h = windowHeight;
        w = windowHeight * 4 / 3;
    }
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

int LargestScaleThatFits(int areaWidth, int areaHeight) {
    return std::max(1, std::min(areaWidth / pictureWidth, areaHeight / pictureHeight));
}

std::string ScreenshotFileName(int n) {
    char name[32];
    std::snprintf(name, sizeof name, "farrowick-%04d.png", n);
    return name;
}
