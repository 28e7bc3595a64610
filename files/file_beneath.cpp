/*
 * Opens files beneath a folder through openat2, so the kernel checks the path while resolving it
 * and no separate check can go stale before the open. Both entry points open the folder, then the
 * file relative to it, then use fstat on the open descriptor to turn away what is not a plain
 * file. ReadFileBeneath copies the bytes and closes; OpenFileBeneath hands the descriptor over in
 * a FileBeneath, which owns it until Release.
 */
#include "files/file_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// The file at relative beneath the folder dir, opened without blocking.
int OpenBeneath(int dir, const std::string& relative) {
    open_how how{};
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could
    // turn it away.
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, dir, relative.c_str(), &how, sizeof how));
}

} // namespace

FileBeneath& FileBeneath::operator=(FileBeneath&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        // The source is left at -1, so its destructor does not close the descriptor that now
        // belongs here.
        fd_ = std::exchange(other.fd_, -1);
        size = other.size;
        modifiedNs = other.modifiedNs;
        device = other.device;
        inode = other.inode;
    }
    return *this;
}

FileBeneath::~FileBeneath() {
    if (fd_ >= 0) ::close(fd_);
}

int FileBeneath::Release() { return std::exchange(fd_, -1); }

int OpenFileBeneath(const std::string& folder, const std::string& relative, FileBeneath& file) {
    // Closes whatever file held before, so after a failure it is not open.
    file = FileBeneath();
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return errno;
    const int fd = OpenBeneath(dir.get(), relative);
    if (fd < 0) return errno;
    file.fd_ = fd;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, since the close in the next assignment may change errno.
        const int error = errno;
        file = FileBeneath();
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        file = FileBeneath();
        return notAPlainFile;
    }
    file.size = static_cast<uint64_t>(info.st_size);
    file.modifiedNs = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    file.device = static_cast<uint64_t>(info.st_dev);
    file.inode = static_cast<uint64_t>(info.st_ino);
    return 0;
}

int ReadFileBeneath(const std::string& folder, const std::string& relative, std::string& bytes, size_t limit,
                    bool& more) {
    bytes.clear();
    more = false;
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return errno;
    const Descriptor file(OpenBeneath(dir.get(), relative));
    if (file.get() < 0) return errno;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return notAPlainFile;
    char buffer[65536];
    // Reads until one byte past limit is seen, to tell a file that just fits from a longer one.
    // With limit 10, a 10-byte file loops once more, meets the end and returns with more false; an
    // 11-byte file leaves the loop and is cut to 10.
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    bytes.resize(limit);
    more = true;
    return 0;
}
