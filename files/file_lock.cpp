#include "files/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::string LockPathOf(const std::string& path) { return path + ".lock"; }

FileLock::~FileLock() {
    if (fd >= 0) ::close(fd); // closing the file lets the lock go
}

int FileLock::take(const std::string& path) {
    if (fd >= 0) return 0;
    // Read-only is enough for flock, so a lock file that another player made
    // still serves.
    const int opened = ::open(LockPathOf(path).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (opened < 0) return errno;
    while (::flock(opened, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        ::close(opened);
        return error;
    }
    fd = opened;
    return 0;
}
