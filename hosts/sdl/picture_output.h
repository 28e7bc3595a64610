// Drawing the picture into the window, laid out anew from the drawable size
// at every draw. Two ways: on a GPU renderer, the picture is scaled up by a
// whole multiple with sharp pixels into a texture that the GPU smooths down
// to its place; otherwise the window's own scaler draws it straight into the
// window's surface in one pass, and only the picture's part is sent.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "host_interface/sharp_scaler.h"
#include "hosts/sdl/window_layout.h"

class PictureOutput {
public:
    // False with SDL's error when the window cannot be drawn into.
    bool Open(SDL_Window* window, bool onTheGpu);
    void Close();
    void SetWholeScalesOnly(bool wholeScalesOnly) { wholeScalesOnly_ = wholeScalesOnly; laidOut_ = {}; }
    // Draws picture (800 x 600, or nullptr for black) and shows it. With
    // rowsChanged (a flag a game row), only the rows that changed since the
    // last picture are drawn and sent; without, all of it.
    void Draw(const uint32_t* picture, const uint8_t* rowsChanged = nullptr);
    // The rectangle the picture took at the last draw.
    PictureRect LaidOut() const { return laidOut_; }
    bool UsesRenderer() const { return renderer_ != nullptr; }

private:
    void drawWithRenderer(const uint32_t* picture);
    void drawOnSurface(const uint32_t* picture, const uint8_t* rowsChanged);

    SDL_Window* window_ = nullptr;
    bool wholeScalesOnly_ = false;
    PictureRect laidOut_;
    // The GPU's way.
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    SDL_Texture* wholeMultiple_ = nullptr;
    int wholeMultipleScale_ = 0;
    // The surface's way.
    SDL_Surface* surface_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    SharpScaler scaler_;
    std::vector<uint32_t> converted_; // only for a surface that is not 32-bit XRGB
    std::vector<SDL_Rect> changed_;
};
