// Runs a piece of a test in a child process as a user whom permission bits
// stop: when the tests run as root, the child first becomes nobody, so that
// the system itself refuses what a read-only file or folder refuses.
#pragma once

#include <unistd.h>

#include <functional>
#include <string>

#include "support/exit_status.h"
#include "support/file_bytes.h"

inline constexpr uid_t nobodyUser = 65534;

// What body returned in the child, or why the child failed.
inline std::string TextFromUnprivilegedChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::geteuid() == 0 && (::setgid(nobodyUser) != 0 || ::setuid(nobodyUser) != 0)) ::_exit(3);
        const std::string text = body();
        const ssize_t written = ::write(pipeEnds[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 4);
    }
    ::close(pipeEnds[1]);
    std::string text = readToEnd(pipeEnds[0]);
    ::close(pipeEnds[0]);
    const int status = ExitStatusOf(child);
    if (status != 0) return "child failed: " + std::to_string(status);
    return text;
}
