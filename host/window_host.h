// The host with a window, as the program asks for one. Each build links one
// (the desktop's or the browser's).
#pragma once

#include <memory>

#include "host/host.h"
#include "host/realtime_sync.h"

struct WindowHostOptions {
    bool fullscreen = false;
    int scale = 0; // 0: the largest whole-number scale that fits the desktop
    bool mute = false;
    bool integerScale = false; // whole multiples of the picture only
    RealClock clock = SteadyRealClock(); // what the host keeps step with
};

// Opens the window and the sound; nullptr (with a message on standard error)
// when no window can be had.
std::unique_ptr<HostServices> OpenWindowHost(const WindowHostOptions& options);
