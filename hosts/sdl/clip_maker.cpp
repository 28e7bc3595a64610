/*
 * Renders a clip on a thread of its own, one at a time, while the caller goes on. Request takes
 * the span ending at nowNs_, gets the render function from maker_, reserves a file name and starts
 * thread_. The thread sets saved_ and then done_; the other side reads saved_ only after joining,
 * in Poll or the destructor. A joinable thread_ marks a clip whose outcome is still to be told,
 * and until then a new Request is refused.
 */
#include "hosts/sdl/clip_maker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/file_errors.h"
#include "hosts/sdl/window_layout.h"

namespace fs = std::filesystem;

namespace {

// The clip's thread yields to the game's: it renders on what the game leaves
// over. On Linux a thread has a nice value of its own.
void yieldToTheGame() { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 10); }

} // namespace

std::string SecondsText(int64_t ns) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(ns / 1'000'000'000),
                  static_cast<long long>(ns % 1'000'000'000));
    std::string seconds = text;
    while (seconds.back() == '0') seconds.pop_back();
    if (seconds.back() == '.') seconds.pop_back();
    return seconds;
}

void ClipMaker::say(const std::string& text) const {
    std::fprintf(stderr, "farrowick: %s\n", text.c_str());
    if (say_) say_(text);
}

ClipMaker::~ClipMaker() {
    // Destroying a std::thread that is still joinable ends the program, so a running clip is
    // waited for here.
    if (!thread_.joinable()) return;
    thread_.join();
    ended();
}

void ClipMaker::Request() {
    if (!maker_) return;
    if (thread_.joinable()) {
        say("A clip is still being saved");
        return;
    }
    const int64_t fromNs = std::max<int64_t>(0, nowNs_ - clipLengthNs);
    if (nowNs_ <= fromNs) {
        say("Nothing to clip yet");
        return;
    }
    std::string error;
    ClipJob job = maker_(fromNs, nowNs_, error);
    if (!job.render) {
        say("Cannot save a clip: " + error);
        return;
    }
    // The clip's name is taken now, empty; the clip's machine writes the clip into it.
    std::string name;
    const int failure = SaveNumberedFile("gif", "", name, folder_);
    std::error_code ec;
    const fs::path full = fs::absolute(name, ec);
    const std::string path = ec ? name : full.string();
    if (failure != 0) {
        say(failure == EEXIST ? "Cannot save a clip: no free name farrowick-NNNN.gif in this folder"
                              : "Cannot save " + path + ": " + FileErrorText(failure));
        return;
    }
    // Reset before the thread starts: a done_ left true by the previous clip would make the next
    // Poll join at once and block for the whole rendering.
    done_ = false;
    saved_ = false;
    try {
        // render and path are held by the thread itself, as Request returns long before they are
        // used; this object must stay in place until the join.
        thread_ = std::thread([this, render = std::move(job.render), path] {
            yieldToTheGame();
            saved_ = render(path);
            done_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        fs::remove(path, ec);
        say("Cannot save a clip: no thread can be started");
        return;
    }
    path_ = path;
    std::fprintf(stderr, "farrowick: Saving the clip from %s s to %s s as %s\n", SecondsText(fromNs).c_str(),
                 SecondsText(nowNs_).c_str(), path.c_str());
    if (say_) say_("Saving the last 30 seconds as " + path);
}

void ClipMaker::Poll() {
    // The acquire pairs with the thread's release store, its last step, so the join below hardly
    // waits.
    if (!thread_.joinable() || !done_.load(std::memory_order_acquire)) return;
    thread_.join();
    ended();
}

void ClipMaker::ended() {
    if (saved_) {
        say("Saved " + path_);
    } else {
        std::error_code ec;
        // Frees the name Request reserved, along with anything render had written there.
        fs::remove(path_, ec);
        say("Cannot save " + path_ + ": its rendering failed");
    }
}
