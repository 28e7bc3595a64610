// Where the 800 x 600 picture goes in the host window, and how big the window is.
#pragma once

#include <string>
#include <string_view>

inline constexpr int pictureWidth = 800;
inline constexpr int pictureHeight = 600;
inline constexpr int largestScale = 16;

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PictureRect&) const = default;
};

// The picture in a drawable of w x h pixels, centred, the rest black bars:
// the largest 4:3 rectangle that fits, or with wholeScalesOnly the largest
// whole multiple of the picture that fits (in a drawable smaller than the
// picture, the largest 4:3 rectangle all the same).
PictureRect PictureRectIn(int drawableWidth, int drawableHeight, bool wholeScalesOnly);

// The whole multiple of the picture at or above a rectangle's size: the
// picture is scaled up that far with sharp pixels before it is smoothed down
// to the rectangle. 1 for a rectangle no bigger than the picture.
int WholeScaleAtOrAbove(const PictureRect& r);

// True when the rectangle is the picture at a whole multiple.
bool IsWholeScale(const PictureRect& r);

// The largest whole-number scale of the picture that fits a desktop area (at least 1).
int LargestScaleThatFits(int areaWidth, int areaHeight);

// The window scale after Ctrl+= (step +1) or Ctrl+- (step -1) in a window of
// w x h: one whole scale up or down from the nearest one, 1 to `most`.
int SteppedScale(int windowWidth, int windowHeight, int step, int most);

// The window scale for the one asked (0: the largest), no larger than the
// largest whose window and the title bar above it fit an area of the desktop.
int ScaleThatFits(int asked, int areaWidth, int areaHeight, int titleBarHeight);

// Where a window (its drawable at x, y of w x h, its title bar above it)
// goes so that it lies on the area: moved the least, the title bar on the
// area first of all, and room for a title bar below it kept too.
struct WindowSpot {
    int x = 0, y = 0;
    bool operator==(const WindowSpot&) const = default;
};
WindowSpot SpotOnArea(const PictureRect& window, int titleBarHeight, const PictureRect& area);

// The window's files under numbers, n from 1: farrowick-0001.png for a
// screenshot, farrowick-0001.gif for a clip.
std::string NumberedFileName(int n, std::string_view extension);
inline std::string ScreenshotFileName(int n) { return NumberedFileName(n, "png"); }
inline constexpr int lastScreenshotNumber = 9999;

// Writes bytes under the first free numbered name with extension in the
// current folder, the name in name. Returns 0, EEXIST when every name is
// taken, or the errno of the first failure other than a name taken (a full
// disk, a folder the player may not write), which ends the search at once.
// The name is made in folder ("": the current folder).
int SaveNumberedFile(std::string_view extension, std::string_view bytes, std::string& name,
                     const std::string& folder = "");
inline int SaveScreenshotFile(std::string_view bytes, std::string& name, const std::string& folder = "") {
    return SaveNumberedFile("png", bytes, name, folder);
}
