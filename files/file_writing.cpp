#include "files/file_writing.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int WriteAllFlushed(int fd, std::string_view bytes, const FileOperations& operations) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = operations.write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC; // nothing more goes onto the disk
        done += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
