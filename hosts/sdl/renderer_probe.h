// Does the GPU draw SDL's default renderer here, or the CPU? A software GL
// (Mesa's llvmpipe in a VM or under Xvfb) costs far more than the window's
// own scaler and keeps LLVM and a dozen threads loaded for good, so the
// question is asked in a child process that goes away with all it loaded.
#pragma once

#include <string_view>

enum class DefaultRenderer { onTheGpu, onTheCpu, unknown };

// Runs the child: a hidden 1 x 1 window, the default renderer, its GL_RENDERER.
// Call before the window's own video start (the child must not share it).
DefaultRenderer ProbeDefaultRenderer();

// True for the names of GL renderers that draw on the CPU.
bool IsSoftwareGl(std::string_view glRendererName);
