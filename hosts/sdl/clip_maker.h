// F9 in the window: the last 30 seconds as a GIF clip, rendered by a second
// machine on a thread of the window's own process, at low priority, headless,
// from the run's recording, so that the game never waits for it. The clip
// goes where screenshots go, under the next free name farrowick-NNNN.gif;
// the window says where when it is there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "host_interface/window_host.h"

inline constexpr int64_t clipLengthNs = 30'000'000'000;

// Emulated time (from 0) as seconds for the player, exact to the nanosecond
// and without trailing zeros: "2.5", "30", "2.033333333".
std::string SecondsText(int64_t ns);

class ClipMaker {
public:
    ClipMaker() = default;
    ClipMaker(const ClipMaker&) = delete;
    ClipMaker& operator=(const ClipMaker&) = delete;
    ~ClipMaker(); // waits for a clip still rendering: it is finished, not cut

    void SetJobMaker(ClipJobMaker maker) { maker_ = std::move(maker); }
    // Where the clips go ("": the current folder).
    void SetFolder(std::string folder) { folder_ = std::move(folder); }
    // Where what comes of a clip is said besides standard error: the window.
    void SetSay(std::function<void(const std::string&)> say) { say_ = std::move(say); }
    // The emulated time the window shows now: a clip asked for ends there.
    void SetNow(int64_t ns) { nowNs_ = ns; }
    // F9: starts the clip's thread, or says why not.
    void Request();
    // Says how the clip went once its thread has ended, without waiting.
    void Poll();
    bool Rendering() const { return thread_.joinable(); }

private:
    void ended();
    void say(const std::string& text) const;

    ClipJobMaker maker_;
    std::function<void(const std::string&)> say_;
    int64_t nowNs_ = 0;
    std::string path_;
    std::string folder_;
    std::thread thread_;
    std::atomic<bool> done_ = false; // set by the thread as its last act
    bool saved_ = false;             // the thread's, read after done_
};
