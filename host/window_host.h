// The host with a window, as the program asks for one. Each build links one
// (the desktop's or the browser's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

// A clip of the run so far, to be rendered headless by a child run of the
// program (F9): the child's arguments but its output, and a scratch folder
// of the job's own, removed when the child has ended. No arguments: no clip.
struct ClipJob {
    std::vector<std::string> args; // after the program's name; "--clip FILE" goes in front
    std::string scratchFolder;
};
// The job for a clip of the emulated time fromNs to endNs; the error when none can be had.
using ClipJobMaker = std::function<ClipJob(int64_t fromNs, int64_t endNs, std::string& error)>;

struct WindowHostOptions {
    bool fullscreen = false;
    int scale = 0; // 0: the largest whole-number scale that fits the desktop
    bool mute = false;
    bool integerScale = false; // whole multiples of the picture only
    ClipJobMaker clipJob = nullptr; // none: the window saves no clips
};

// Opens the window and the sound; nullptr (with a message on standard error)
// when no window can be had.
std::unique_ptr<Host> OpenWindowHost(const WindowHostOptions& options);
