#include "files/output_stream.h"

#include <cerrno>
#include <cstdint>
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
