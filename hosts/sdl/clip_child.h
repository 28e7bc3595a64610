// F9 in the window: the last 30 seconds as a GIF clip, rendered by a child
// run of the program itself, headless, from the run's recording, so that the
// game never waits for it. The clip goes where screenshots go, under the next
// free name farrowick-NNNN.gif; the window says where when it is there.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "host_interface/window_host.h"

inline constexpr int64_t clipLengthNs = 30'000'000'000;

// Emulated time (from 0) as seconds for the player, exact to the nanosecond
// and without trailing zeros: "2.5", "30", "2.033333333".
std::string SecondsText(int64_t ns);

class ClipChild {
public:
    ClipChild() = default;
    ClipChild(const ClipChild&) = delete;
    ClipChild& operator=(const ClipChild&) = delete;
    ~ClipChild(); // waits for a child still rendering: its clip is finished

    void SetJobMaker(ClipJobMaker maker) { maker_ = std::move(maker); }
    // Where the clips go ("": the current folder).
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    // Where what comes of a clip is said besides standard error: the window.
    void SetSay(std::function<void(const std::string&)> say) { say_ = std::move(say); }
    // The program the child runs: the program itself, or a test's.
    void SetProgram(std::string program) { program_ = std::move(program); }
    // The emulated time the window shows now: a clip asked for ends there.
    void SetNow(int64_t ns) { nowNs_ = ns; }
    // F9: starts the child, or says why not.
    void Request();
    // Reaps the child when it has ended, without waiting, and says how it went.
    void Poll();
    bool Rendering() const { return pid_ > 0; }

private:
    void ended(int status);
    void say(const std::string& text) const;

    ClipJobMaker maker_;
    std::function<void(const std::string&)> say_;
    std::string program_ = "/proc/self/exe";
    int64_t nowNs_ = 0;
    pid_t pid_ = -1;
    std::string path_;
    std::string folder_;
};
