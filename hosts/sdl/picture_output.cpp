/*
 * Puts the game picture in the window in one of two ways, chosen by Open: through an SDL renderer
 * and its textures, or scaled on the CPU into the window's surface. Draw takes the renderer if
 * there is one, else the surface. Both ways place the picture with PictureRectIn and keep the
 * place in laidOut_; the surface way compares against it to see when everything must be drawn
 * afresh, and otherwise can send only the changed rectangles. Draw does nothing before Open has
 * set the window.
 */
#include "hosts/sdl/picture_output.h"

#include <algorithm>

// On false, whatever was already made stays in the members, for Close to destroy.
bool PictureOutput::Open(SDL_Window* window, bool onTheGpu) {
    window_ = window;
    if (!onTheGpu) {
        // Left to itself SDL would back the surface with a GL texture, loading
        // the very software GL the window keeps away from.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_GetWindowSurface(window) != nullptr;
    }
    // The game paces its frames itself: no waiting for the host's retrace here.
    renderer_ = SDL_CreateRenderer(window, -1, 0);
    if (renderer_ != nullptr) {
        picture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pictureWidth,
                                     pictureHeight);
    }
    // picture_ is null whether the renderer or the texture failed, so one test covers both.
    if (picture_ == nullptr) return false;
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    return true;
}

// The textures belong to the renderer and go before it, since destroying the renderer would free
// them too.
void PictureOutput::Close() {
    if (wholeMultiple_ != nullptr) SDL_DestroyTexture(wholeMultiple_);
    if (picture_ != nullptr) SDL_DestroyTexture(picture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    *this = {};
}

void PictureOutput::Draw(const uint32_t* picture, const uint8_t* rowsChanged) {
    if (window_ == nullptr) return;
    if (renderer_ != nullptr) drawWithRenderer(picture);
    else drawOnSurface(picture, rowsChanged);
}

void PictureOutput::drawWithRenderer(const uint32_t* picture) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    laidOut_ = PictureRectIn(width, height, wholeScalesOnly_);
    const SDL_Rect place{laidOut_.x, laidOut_.y, laidOut_.w, laidOut_.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Without a picture, the black of the clear is all that is presented.
    if (picture != nullptr) {
        SDL_UpdateTexture(picture_, nullptr, picture, pictureWidth * 4);
        const int scale = WholeScaleAtOrAbove(laidOut_);
        // With a scale of 2, the picture is first enlarged to 1600 x 1200 with nearest pixels,
        // then brought to its place with linear filtering, which blends only around pixel borders.
        // Whole multiples, pictures not enlarged and renderers without target textures take a
        // single copy instead.
        const bool direct = IsWholeScale(laidOut_) || laidOut_.w <= pictureWidth || !SDL_RenderTargetSupported(renderer_);
        if (!direct && scale != wholeMultipleScale_) {
            if (wholeMultiple_ != nullptr) SDL_DestroyTexture(wholeMultiple_);
            wholeMultiple_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET,
                                               pictureWidth * scale, pictureHeight * scale);
            if (wholeMultiple_ != nullptr) SDL_SetTextureScaleMode(wholeMultiple_, SDL_ScaleModeLinear);
            // The texture is kept from draw to draw while the scale stays the same. After a failed
            // creation the 0 makes the next draw that needs it try again.
            wholeMultipleScale_ = wholeMultiple_ != nullptr ? scale : 0;
        }
        if (direct || wholeMultiple_ == nullptr) {
            SDL_RenderCopy(renderer_, picture_, nullptr, &place);
        } else {
            // Drawing goes into the texture first, and the target must be the window again before
            // the second copy.
            SDL_SetRenderTarget(renderer_, wholeMultiple_);
            SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, wholeMultiple_, nullptr, &place);
        }
    }
    SDL_RenderPresent(renderer_);
}

void PictureOutput::drawOnSurface(const uint32_t* picture, const uint8_t* rowsChanged) {
    // Fetched at every draw: SDL makes a new one after every change of size.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const PictureRect r = PictureRectIn(surface->w, surface->h, wholeScalesOnly_);
    // A new surface, size or place makes both the pixels already there and the scaler's
    // preparation out of date.
    const bool relaidOut = surface != surface_ || surface->w != surfaceWidth_ || surface->h != surfaceHeight_ ||
                           r != laidOut_;
    if (relaidOut) {
        surface_ = surface;
        surfaceWidth_ = surface->w;
        surfaceHeight_ = surface->h;
        laidOut_ = r;
        scaler_.Prepare(pictureWidth, pictureHeight, r.w, r.h);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    changed_.clear();
    if (picture != nullptr && r.w > 0 && r.h > 0) {
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        // The row flags tell only what changed since the last picture; after the black fill above,
        // every row has to be drawn.
        const uint8_t* onlyRows = relaidOut ? nullptr : rowsChanged;
        if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
            auto* pixels = static_cast<uint32_t*>(surface->pixels);
            // SDL counts the pitch in bytes, the scaler in pixels of 4 bytes.
            const int pitch = surface->pitch / 4;
            // Only what changed goes to the screen: the X server's work
            // follows the picture's changes, not the window's size.
            for (const SharpScaler::RowSpan& span :
                 scaler_.Scale(picture, pixels + static_cast<size_t>(r.y) * pitch + r.x, pitch, onlyRows)) {
                const SDL_Rect drawn{r.x + span.left, r.y + span.first, span.right - span.left,
                                     span.last - span.first + 1};
                // Spans a few rows apart go as one: fewer, larger sends.
                constexpr int nearRows = 16;
                SDL_Rect* last = changed_.empty() ? nullptr : &changed_.back();
                // If the last rectangle ends just above row 100, a span starting at row 110 joins
                // it, while one starting at 117 begins a new rectangle. The joined one reaches to
                // the outer left and right of both.
                if (last != nullptr && drawn.y - (last->y + last->h) <= nearRows) {
                    const int left = std::min(last->x, drawn.x), right = std::max(last->x + last->w, drawn.x + drawn.w);
                    *last = {left, last->y, right - left, drawn.y + drawn.h - last->y};
                } else {
                    changed_.push_back(drawn);
                }
            }
        } else {
            // The scaler writes only 0x00RRGGBB, so for a surface of another format the whole
            // picture is scaled into converted_ and SDL converts it from there. The row flags are
            // not used on this path.
            converted_.resize(static_cast<size_t>(r.w) * r.h);
            scaler_.Scale(picture, converted_.data(), r.w);
            changed_.push_back({r.x, r.y, r.w, r.h});
            auto* target = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(r.y) * surface->pitch +
                           static_cast<size_t>(r.x) * surface->format->BytesPerPixel;
            SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, converted_.data(), r.w * 4, surface->format->format,
                              target, surface->pitch);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    }
    // Only the picture's part changes from one draw to the next.
    if (relaidOut || picture == nullptr || rowsChanged == nullptr) SDL_UpdateWindowSurface(window_);
    else if (!changed_.empty())
        SDL_UpdateWindowSurfaceRects(window_, changed_.data(), static_cast<int>(changed_.size()));
}
