#include "hosts/sdl/renderer_probe.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// The child's side: one letter into the pipe, g (GPU), c (CPU) or u.
char probeHere() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 'u';
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL);
    if (window == nullptr) return 'u';
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    SDL_RendererInfo info{};
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr) return 'u';
    if (std::strcmp(info.name, "software") == 0) return 'c';
    if (std::strncmp(info.name, "opengl", 6) != 0) return 'g'; // Direct3D, Metal: the GPU's
    using GetString = const unsigned char* (*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(0x1F01) : nullptr; // GL_RENDERER
    if (name == nullptr) return 'u';
    return IsSoftwareGl(reinterpret_cast<const char*>(name)) ? 'c' : 'g';
}

} // namespace

bool IsSoftwareGl(std::string_view glRendererName) {
    for (std::string_view soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"}) {
        if (glRendererName.find(soft) != std::string_view::npos) return true;
    }
    return false;
}

DefaultRenderer ProbeDefaultRenderer() {
    int fds[2];
    if (pipe(fds) != 0) return DefaultRenderer::unknown;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return DefaultRenderer::unknown;
    }
    if (child == 0) {
        close(fds[0]);
        // Its messages would only puzzle the player: the window says what matters.
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0) dup2(devNull, STDERR_FILENO);
        const char answer = probeHere();
        (void)!write(fds[1], &answer, 1);
        _exit(0); // nothing of the parent's to flush or tear down
    }
    close(fds[1]);
    char answer = 'u';
    pollfd waiting{fds[0], POLLIN, 0};
    // A GL that hangs must not keep the game from starting.
    if (poll(&waiting, 1, 5000) == 1 && read(fds[0], &answer, 1) != 1) answer = 'u';
    close(fds[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return answer == 'g' ? DefaultRenderer::onTheGpu : answer == 'c' ? DefaultRenderer::onTheCpu : DefaultRenderer::unknown;
}
