#include "files/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_errors.h"

std::string LockPathOf(const std::string& path) { return path + ".lock"; }

FileLock::~FileLock() {
    if (fd >= 0) ::close(fd); // closing the file lets the lock go
}

int FileLock::take(const std::string& path) {
    if (fd >= 0) return 0;
    // Read-only is enough for flock, so a lock file that another player made
    // still serves. Without O_NONBLOCK a pipe there would wait for a writer.
    const int opened = ::open(LockPathOf(path).c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (opened < 0) return errno == EISDIR ? notAPlainFile : errno;
    struct stat status {};
    int error = ::fstat(opened, &status) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(status.st_mode)) error = notAPlainFile;
    while (error == 0 && ::flock(opened, LOCK_EX) != 0) {
        if (errno != EINTR) error = errno;
    }
    if (error != 0) {
        ::close(opened);
        return error;
    }
    fd = opened;
    return 0;
}
