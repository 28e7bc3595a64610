#include "files/line_reader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "files/file_errors.h"

namespace {

// What is read of the line at hand: its bytes, cut one past the limit, and
// whether it was handed over already for being too long.
struct PartLine {
    std::string bytes;
    bool handedOver = false;
    bool afterCr = false; // the last line ended with a CR: a LF right after it ends nothing
};

// The lines of the bytes read so far, ended by LF, CR LF or a CR alone; what
// is left of the last one stays in partial. A line too long is handed over as soon as it is known to be, not
// at its end, which may never come. False when onLine stopped.
bool handLines(std::string_view bytes, PartLine& partial, size_t lineLimit,
               const std::function<bool(std::string_view)>& onLine) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (partial.afterCr) {
            partial.afterCr = false;
            if (bytes[pos] == '\n') {
                ++pos;
                continue;
            }
        }
        const size_t end = bytes.find_first_of("\r\n", pos);
        const std::string_view piece = bytes.substr(pos, end == std::string_view::npos ? end : end - pos);
        // Most lines lie whole in what was read: handed over where they lie.
        if (end != std::string_view::npos && partial.bytes.empty() && !partial.handedOver && piece.size() <= lineLimit) {
            if (!onLine(piece)) return false;
            partial.afterCr = bytes[end] == '\r';
            pos = end + 1;
            continue;
        }
        if (!partial.handedOver) {
            partial.bytes.append(piece.substr(0, lineLimit + 1 - partial.bytes.size()));
            if (partial.bytes.size() > lineLimit) {
                partial.handedOver = true;
                if (!onLine(partial.bytes)) return false;
            }
        }
        if (end == std::string_view::npos) return true;
        if (!partial.handedOver && !onLine(partial.bytes)) return false;
        partial.bytes.clear();
        partial.handedOver = false;
        partial.afterCr = bytes[end] == '\r';
        pos = end + 1;
    }
    return true;
}

// Waits until a pipe has bytes or its writer has gone; readingStopped as
// soon as the caller asks. A signal that asks may come just before the wait
// begins, and wakes nothing then: the wait is cut into short ones.
int waitForBytes(int fd, const std::function<bool()>& stopAsked) {
    pollfd wanted{fd, POLLIN, 0};
    for (;;) {
        if (stopAsked && stopAsked()) return readingStopped;
        const int ready = ::poll(&wanted, 1, stopAsked ? stopCheckMs : -1);
        if (ready > 0) return 0;
        if (ready < 0 && errno != EINTR) return errno;
    }
}

} // namespace

int ReadLinesBounded(const std::string& path, size_t wholeLimit, size_t lineLimit,
                     const std::function<bool(std::string_view line)>& onLine, const std::function<bool()>& stopAsked) {
    // Without waiting: a pipe opened for reading waits for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat status {};
    int error = ::fstat(fd, &status) != 0 ? errno : 0;
    const bool pipe = S_ISFIFO(status.st_mode);
    if (error == 0 && S_ISDIR(status.st_mode)) error = EISDIR;
    else if (error == 0 && !S_ISREG(status.st_mode) && !pipe) error = notAPlainFile;

    std::vector<char> buffer(64 * 1024);
    PartLine partial;
    size_t total = 0;
    bool stopped = false;
    while (error == 0 && !stopped) {
        if (stopAsked && stopAsked()) {
            error = readingStopped;
            break;
        }
        // One byte past the limit tells whether the text goes on.
        const size_t wanted = std::min(buffer.size(), wholeLimit + 1 - total);
        const ssize_t n = ::read(fd, buffer.data(), wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) { // a pipe whose writer has not written yet
                error = waitForBytes(fd, stopAsked);
                continue;
            }
            error = errno;
            break;
        }
        if (n == 0) {
            // A pipe that ends before its first byte had no writer when it was
            // opened, or one that wrote nothing: there is no text either way.
            if (pipe && total == 0) error = pipeWithoutWriter;
            else if (!partial.bytes.empty() && !partial.handedOver) stopped = !onLine(partial.bytes);
            break;
        }
        const size_t taken = std::min(static_cast<size_t>(n), wholeLimit - total);
        stopped = !handLines(std::string_view(buffer.data(), taken), partial, lineLimit, onLine);
        total += static_cast<size_t>(n);
        if (!stopped && total > wholeLimit) error = beyondTheLimit;
    }
    ::close(fd);
    return error;
}
