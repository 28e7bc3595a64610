#include "files/output_stream.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_errors.h"

namespace {

constexpr int writeFlags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

// A new file, or what is there when it is no plain file (a pipe, a device);
// a plain file there is left untouched (EEXIST).
int openKeepingAFile(const std::string& path) {
    const int made = ::open(path.c_str(), writeFlags | O_CREAT | O_EXCL, 0644);
    if (made >= 0 || errno != EEXIST) return made;
    int fd = ::open(path.c_str(), writeFlags);
    // A link that leads nowhere yet: the write makes the file it names, and
    // only an empty one is taken (one made now, or one that holds nothing).
    const bool linkToNothing = fd < 0 && errno == ENOENT;
    if (linkToNothing) fd = ::open(path.c_str(), writeFlags | O_CREAT, 0644);
    if (fd < 0) return fd;
    struct stat status {};
    const bool plain = ::fstat(fd, &status) != 0 || S_ISREG(status.st_mode);
    if (plain && !(linkToNothing && status.st_size == 0)) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}

} // namespace

std::FILE* OpenOutputStream(const std::string& path, int& error, ExistingFile existing) {
    error = 0;
    const int fd = existing == ExistingFile::kept ? openKeepingAFile(path)
                                                  : ::open(path.c_str(), writeFlags | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        error = errno;
        struct stat status {};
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

bool WriteWholeLines(std::FILE* stream, std::string_view lines, int& failure) {
    if (failure != 0) return false;
    // Nothing is buffered in a stream written only so; fflush makes sure.
    if (std::fflush(stream) != 0) {
        failure = errno != 0 ? errno : EIO;
        return false;
    }
    const int fd = ::fileno(stream);
    const off_t before = ::lseek(fd, 0, SEEK_CUR); // -1 for a pipe or a device
    size_t written = 0;
    while (written < lines.size()) {
        const ssize_t n = ::write(fd, lines.data() + written, lines.size() - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        failure = n < 0 ? errno : EIO;
        if (before >= 0) {
            // Back to the last line end that reached the file.
            const size_t lastEnd = lines.substr(0, written).find_last_of('\n');
            const off_t keep = before + static_cast<off_t>(lastEnd == std::string_view::npos ? 0 : lastEnd + 1);
            if (::ftruncate(fd, keep) == 0) ::lseek(fd, keep, SEEK_SET);
        }
        return false;
    }
    return true;
}
