// The host window through SDL: the picture on a streaming texture copied into
// its letterbox, the keyboard and the game controllers as the game's keys.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/gamepad.h"
#include "host/png_writer.h"
#include "hosts/sdl/sdl_keys.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_layout.h"

namespace {

struct HostWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    const uint32_t* lastPicture = nullptr; // for screenshots and redraws; the caller's buffer
};

HostWindow host;

uint64_t sdlMilliseconds() { return SDL_GetTicks64(); }

int startScale(int requested) {
    if (requested > 0) return requested;
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return LargestScaleThatFits(usable.w, usable.h);
}

void drawLastPicture() {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(host.renderer, &outputWidth, &outputHeight);
    const PictureRect r = LetterboxRect(outputWidth, outputHeight);
    const SDL_Rect destination{r.x, r.y, r.w, r.h};
    // Black bars only where the picture leaves room for them.
    if (r.x > 0 || r.y > 0 || r.w < outputWidth || r.h < outputHeight || host.lastPicture == nullptr) {
        SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
        SDL_RenderClear(host.renderer);
    }
    if (host.lastPicture != nullptr) SDL_RenderCopy(host.renderer, host.texture, nullptr, &destination);
    SDL_RenderPresent(host.renderer);
}

// A GL renderer that the CPU draws itself (Mesa's llvmpipe in a VM or under
// Xvfb) costs far more than SDL's plain software renderer for one 800 x 600
// picture a refresh: take the software one there, unless the player chose.
bool rendersOnTheCpu(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return false;
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    const unsigned char* name = getString(0x1F01); // GL_RENDERER
    if (name == nullptr) return false;
    const std::string rendererName(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"}) {
        if (rendererName.find(soft) != std::string::npos) return true;
    }
    return false;
}

SDL_Renderer* createRenderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr) return renderer;
    if (!rendersOnTheCpu(renderer)) return renderer;
    SDL_DestroyRenderer(renderer);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
}

void toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(host.window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(host.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "farrowick: cannot change to %s: %s\n", full ? "a window" : "full screen",
                     SDL_GetError());
    }
}

void handleKeyDown(const SDL_KeyboardEvent& key, WindowEvents& events) {
    switch (HostKeyFor(key.keysym.sym, key.keysym.mod)) {
    case HostKey::toggleFullscreen:
        if (key.repeat == 0) toggleFullscreen();
        return;
    case HostKey::screenshot:
        if (key.repeat == 0) SaveScreenshotOfLastPicture();
        return;
    case HostKey::none: break;
    }
    if (auto text = KeyTextForKeyDown(key.keysym.sym, key.keysym.mod)) events.keys.push_back(*text);
}

} // namespace

uint64_t (*windowMilliseconds)() = sdlMilliseconds;

bool OpenWindow(const WindowOptions& options) {
    if (host.window != nullptr) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "farrowick: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    const int scale = startScale(options.scale);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    host.window = SDL_CreateWindow("Farrowick", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   pictureWidth * scale, pictureHeight * scale, flags);
    // The game paces its frames itself: no waiting for the host's retrace here.
    if (host.window != nullptr) host.renderer = createRenderer(host.window);
    if (host.renderer != nullptr) {
        host.texture = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                         pictureWidth, pictureHeight);
    }
    if (host.texture == nullptr) {
        std::fprintf(stderr, "farrowick: cannot open a window: %s\n", SDL_GetError());
        CloseWindow();
        return false;
    }
    SDL_SetTextureScaleMode(host.texture, SDL_ScaleModeNearest);
    SDL_SetWindowMinimumSize(host.window, pictureWidth / 4, pictureHeight / 4);
    SDL_StartTextInput();
    OpenGamepads();
    drawLastPicture(); // black until the first picture comes
    return true;
}

void CloseWindow() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    CloseGamepads();
    SDL_StopTextInput();
    if (host.texture != nullptr) SDL_DestroyTexture(host.texture);
    if (host.renderer != nullptr) SDL_DestroyRenderer(host.renderer);
    if (host.window != nullptr) SDL_DestroyWindow(host.window);
    host = {};
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowIsOpen() { return host.window != nullptr; }

void PresentPicture(const uint32_t* pixels) {
    if (host.window == nullptr || pixels == nullptr) return;
    host.lastPicture = pixels;
    SDL_UpdateTexture(host.texture, nullptr, pixels, pictureWidth * 4);
    drawLastPicture();
}

void PollWindowEvents(WindowEvents& events) {
    if (host.window == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        switch (event.type) {
        case SDL_QUIT: events.quit = true; break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) events.quit = true;
            // A resized or uncovered window shows the picture again at once.
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                event.window.event == SDL_WINDOWEVENT_EXPOSED) {
                drawLastPicture();
            }
            break;
        case SDL_KEYDOWN: handleKeyDown(event.key, events); break;
        case SDL_TEXTINPUT:
            for (KeyText& key : KeyTextsForTypedText(event.text.text)) events.keys.push_back(std::move(key));
            break;
        default: HandleGamepadEvent(event, windowMilliseconds(), events.keys); break;
        }
    }
    RepeatGamepadKeys(windowMilliseconds(), events.keys);
}

void SaveScreenshotOfLastPicture() {
    if (host.lastPicture == nullptr) {
        std::fprintf(stderr, "farrowick: no picture to save yet\n");
        return;
    }
    std::error_code error;
    for (int n = 1; n <= 9999; ++n) {
        const std::string name = ScreenshotFileName(n);
        if (std::filesystem::exists(name, error) || error) continue;
        std::string why;
        if (WritePicturePng(name, host.lastPicture, &why)) {
            std::fprintf(stderr, "farrowick: saved %s\n", name.c_str());
        } else {
            std::fprintf(stderr, "farrowick: cannot write %s: %s\n", name.c_str(), why.c_str());
        }
        return;
    }
    std::fprintf(stderr, "farrowick: no free screenshot name left\n");
}
