// Laying the picture out in the window: filled at 4:3, or at whole multiples.
#include "hosts/sdl/window_layout.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "files/safe_file.h"

namespace {

PictureRect centred(int drawableWidth, int drawableHeight, int w, int h) {
    return {(drawableWidth - w) / 2, (drawableHeight - h) / 2, w, h};
}

} // namespace

PictureRect PictureRectIn(int drawableWidth, int drawableHeight, bool wholeScalesOnly) {
    if (drawableWidth <= 0 || drawableHeight <= 0) return {};
    const int scale = std::min(drawableWidth / pictureWidth, drawableHeight / pictureHeight);
    if (wholeScalesOnly && scale >= 1) {
        return centred(drawableWidth, drawableHeight, pictureWidth * scale, pictureHeight * scale);
    }
    if (int64_t{drawableWidth} * 3 <= int64_t{drawableHeight} * 4) {
        return centred(drawableWidth, drawableHeight, drawableWidth, drawableWidth * 3 / 4);
    }
    return centred(drawableWidth, drawableHeight, drawableHeight * 4 / 3, drawableHeight);
}

int WholeScaleAtOrAbove(const PictureRect& r) {
    const int byWidth = (r.w + pictureWidth - 1) / pictureWidth;
    const int byHeight = (r.h + pictureHeight - 1) / pictureHeight;
    return std::max({1, byWidth, byHeight});
}

bool IsWholeScale(const PictureRect& r) {
    const int scale = r.w / pictureWidth;
    return scale >= 1 && r.w == pictureWidth * scale && r.h == pictureHeight * scale;
}

int LargestScaleThatFits(int areaWidth, int areaHeight) {
    return std::max(1, std::min(areaWidth / pictureWidth, areaHeight / pictureHeight));
}

int SteppedScale(int windowWidth, int windowHeight, int step, int most) {
    const PictureRect r = PictureRectIn(windowWidth, windowHeight, false);
    const int nearest = (r.w + pictureWidth / 2) / pictureWidth;
    return std::clamp(nearest + step, 1, std::max(1, most));
}

int ScaleThatFits(int asked, int areaWidth, int areaHeight, int titleBarHeight) {
    const int most = std::min(largestScale, LargestScaleThatFits(areaWidth, areaHeight - std::max(0, titleBarHeight)));
    return asked > 0 ? std::min(asked, most) : most;
}

WindowSpot SpotOnArea(const PictureRect& window, int titleBarHeight, const PictureRect& area) {
    const int top = std::max(0, titleBarHeight);
    // The right and bottom edges first, then the left and the title bar, so
    // that a window larger than the area keeps its title bar and left edge on
    // it. Some window managers place the frame where the window was asked to
    // go, the window a title bar lower: the bottom keeps a title bar's room.
    int x = std::min(window.x, area.x + area.w - window.w);
    int y = std::min(window.y, area.y + area.h - window.h - top);
    x = std::max(x, area.x);
    y = std::max(y, area.y + top);
    return {x, y};
}

std::string NumberedFileName(int n, std::string_view extension) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    return "farrowick-" + std::string(number) + "." + std::string(extension);
}

int SaveNumberedFile(std::string_view extension, std::string_view bytes, std::string& name, const std::string& folder) {
    bool folderMade = false;
    for (int n = 1; n <= lastScreenshotNumber; ++n) {
        name = folder.empty() ? NumberedFileName(n, extension) : folder + "/" + NumberedFileName(n, extension);
        // Creating the file is what takes the name: no look first, which
        // another program could make untrue before the write.
        int failure = CreateNewFile(name, bytes);
        // The folder is made with its first file: a run that saved no
        // records (a replay) may be the first to put anything there.
        if (failure == ENOENT && !folder.empty() && !folderMade) {
            folderMade = true;
            std::error_code error;
            std::filesystem::create_directories(folder, error);
            if (error) return error.value();
            failure = CreateNewFile(name, bytes);
        }
        if (failure != EEXIST) return failure;
    }
    return EEXIST;
}
