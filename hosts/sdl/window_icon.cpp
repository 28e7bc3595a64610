/*
 * Wraps the built-in pixels in a temporary surface for SDL; if they are not 64 x 64 x 4 = 16384
 * bytes, or no surface can be made, the window's icon is left alone.
 */
#include "hosts/sdl/window_icon.h"

void SetWindowIcon(SDL_Window* window) {
    const std::string_view pixels = WindowIconPixels();
    if (pixels.size() != static_cast<size_t>(windowIconSize) * windowIconSize * 4) return;
    // SDL only reads the pixels while it sets the icon.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<char*>(pixels.data()), windowIconSize,
                                                           windowIconSize, 32, windowIconSize * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    // Frees the surface only; the pixels were never SDL's.
    SDL_FreeSurface(icon);
}
