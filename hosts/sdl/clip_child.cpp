/*
 * Renders a clip of the run's last stretch in a forked child, one at a time. Request works out the
 * time span, gets the job from maker_, reserves the output name, puts the run in a memory file and
 * starts program_ with that file as its standard input. pid_ carries the state: above 0 while a
 * child is still to be reaped, -1 otherwise. Poll or the destructor collects the exit status and
 * hands it to ended, which keeps or removes the file at path_. SetNow must come before Request,
 * since the span ends at nowNs_.
 */
#include "hosts/sdl/clip_child.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "files/file_errors.h"
#include "hosts/sdl/window_layout.h"

namespace fs = std::filesystem;

namespace {

// A write may take only part of the bytes, so each round goes on from done. An interrupted call is
// repeated; a return of 0 counts as failure, or the loop could spin forever.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string SecondsText(int64_t ns) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%09lld", static_cast<long long>(ns / 1'000'000'000),
                  static_cast<long long>(ns % 1'000'000'000));
    std::string seconds = text;
    while (seconds.back() == '0') seconds.pop_back();
    // The point stops the loop above, so 30 s goes from "30.000000000" to "30." and here to "30",
    // its own zero kept.
    if (seconds.back() == '.') seconds.pop_back();
    return seconds;
}

void ClipChild::say(const std::string& text) const {
    std::fprintf(stderr, "farrowick: %s\n", text.c_str());
    if (say_) say_(text);
}

ClipChild::~ClipChild() {
    // ended calls say_, so whatever that callback uses must outlive this object.
    if (pid_ <= 0) return;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended(status);
}

void ClipChild::Request() {
    if (!maker_) return;
    if (pid_ > 0) {
        say("A clip is still being saved");
        return;
    }
    // At 12 s the clip covers 0 to 12 s, at 45 s it covers 15 to 45 s.
    const int64_t fromNs = std::max<int64_t>(0, nowNs_ - clipLengthNs);
    if (nowNs_ <= fromNs) {
        say("Nothing to clip yet");
        return;
    }
    std::string error;
    ClipJob job = maker_(fromNs, nowNs_, error);
    if (job.args.empty()) {
        say("Cannot save a clip: " + error);
        return;
    }
    // The clip's name is taken now, empty; the child writes the clip into it.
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
    job.args.insert(job.args.begin(), {"--clip", path});
    // Everything the child needs is made before the fork: after it, only the exec.
    std::vector<std::string> words = {program_};
    words.insert(words.end(), job.args.begin(), job.args.end());
    // argv points into the strings of words, which must stay unchanged until the exec; execv finds
    // the end by the null pointer.
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The run goes to the child in a file in memory: none on the disk to leave behind.
    const int input = ::memfd_create("farrowick-clip-run", MFD_CLOEXEC);
    // Writing leaves the offset at the end, and the child's standard input shares it: without the
    // seek back it would read nothing.
    if (input < 0 || !writeAll(input, job.input) || ::lseek(input, 0, SEEK_SET) != 0) {
        if (input >= 0) ::close(input);
        fs::remove(path, ec);
        say("Cannot save a clip: its run cannot be handed over");
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child yields to the game: it renders on what the game leaves over.
        ::setpriority(PRIO_PROCESS, 0, 10);
        ::dup2(input, STDIN_FILENO);
        // The window's display connection and sound device stay the window's.
        ::close_range(3, ~0u, 0);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(input);
    if (pid < 0) {
        fs::remove(path, ec);
        say("Cannot save a clip: no child process can be started");
        return;
    }
    pid_ = pid;
    path_ = path;
    std::fprintf(stderr, "farrowick: Saving the clip from %s s to %s s as %s\n", SecondsText(fromNs).c_str(),
                 SecondsText(nowNs_).c_str(), path.c_str());
    if (say_) say_("Saving the last 30 seconds as " + path);
}

void ClipChild::Poll() {
    if (pid_ <= 0) return;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) ended(status);
}

void ClipChild::ended(int status) {
    pid_ = -1;
    std::error_code ec;
    // A failed exec exits with 127 and so lands in the other branch, as does a child killed by a
    // signal.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        say("Saved " + path_);
    } else {
        fs::remove(path_, ec);
        say("Cannot save " + path_ + ": its rendering failed");
    }
}
