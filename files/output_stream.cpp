/*
 * Opens a file, emptied if it exists, or a pipe for writing, and returns a stream that owns the
 * descriptor, or null with the reason in error.
 */
#include "files/output_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_errors.h"

std::FILE* OpenOutputStream(const std::string& path, int& error) {
    error = 0;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) {
        error = errno;
        struct stat status {};
        // ENXIO can also come from a socket or a device, so only a pipe gets this reason.
        if (error == ENXIO && ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) error = pipeWithoutReader;
        return nullptr;
    }
    // Once open, writes wait for a slow reader as writes to a pipe do.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
    std::FILE* stream = error == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (stream == nullptr) {
        if (error == 0) error = errno;
        ::close(fd);
    }
    return stream;
}
