/*
 * Opens the folder, has the kernel resolve the path from that descriptor, then checks and reads
 * the file through its own descriptor, never by name again.
 */
#include "files/file_beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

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

} // namespace

int ReadFileBeneath(const std::string& folder, const std::string& relative, std::string& bytes, size_t limit,
                    bool& more) {
    bytes.clear();
    more = false;
    const Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return errno;
    open_how how{};
    // Without O_NONBLOCK, opening a pipe would wait for a writer before fstat could turn it away.
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    const Descriptor file(static_cast<int>(::syscall(SYS_openat2, dir.get(), relative.c_str(), &how, sizeof how)));
    if (file.get() < 0) return errno;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return notAPlainFile;
    char buffer[65536];
    // At exactly limit bytes one more read tells an ended file from a longer one: with limit
    // 65536, a 65536-byte file returns at n == 0 and more stays false.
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
