// The host with a window, as the program asks for one. Each build links one
// (the desktop's or the browser's).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_interface/host.h"
#include "host_interface/realtime_sync.h"

// A clip of the run so far (F9), rendered headless by a machine of its own
// on a thread of the window's process, from the run's recording, so that the
// game never waits for it. render writes the GIF at path and returns true,
// or says why not on standard error and returns false. None: no clip.
struct ClipJob {
    std::function<bool(const std::string& path)> render;
};
// The job for a clip of the emulated time fromNs to endNs; the error when none can be had.
using ClipJobMaker = std::function<ClipJob(int64_t fromNs, int64_t endNs, std::string& error)>;

// What a run hands its window besides the options: the clock it keeps step
// with (tests give their own).
struct WindowRunSeams {
    RealClock clock = SteadyRealClock();
};

struct WindowHostOptions {
    bool fullscreen = false;
    int scale = 0; // 0: the largest whole-number scale that fits the desktop
    bool mute = false;
    bool integerScale = false; // whole multiples of the picture only
    RealClock clock = SteadyRealClock(); // what the host keeps step with
    ClipJobMaker clipJob = nullptr;       // none: the window saves no clips
    std::string savesFolder{}; // where screenshots and clips go: the folder the game runs in ("": the current one)
    // True once the run is asked to stop from outside (a signal): the window
    // counts as closed, and a pause lets go of the machine. None: never.
    std::function<bool()> stopAsked = nullptr;
    // Called after each of the host's waits for real time, paused or not:
    // the board's client takes its answers there. It must not wait itself.
    std::function<void()> betweenWaits = nullptr;
    // A watched run (--keys): the window marks it, and says that the
    // player's keys do not play it.
    bool replay = false;
    // A warning for the player, shown on the window from its start (the
    // caller says it on standard error too); "" for none.
    std::string startMessage{};
};

// Opens the window and the sound; nullptr (with a message on standard error)
// when no window can be had.
std::unique_ptr<HostServices> OpenWindowHost(const WindowHostOptions& options);
