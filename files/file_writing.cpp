#include "files/file_writing.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int WriteAll(int fd, std::string_view bytes, const FileOperations& operations) {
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
    return 0;
}

int WriteAllFlushed(int fd, std::string_view bytes, const FileOperations& operations) {
    if (const int error = WriteAll(fd, bytes, operations)) return error;
    return ::fsync(fd) == 0 ? 0 : errno;
}

void FlushFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

int CheckWritable(const std::string& path, bool mustExist) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return mustExist ? errno : 0;
    if ((status.st_mode & 0222) == 0) return EACCES;
    if (::access(path.c_str(), W_OK) != 0) return errno;
    return 0;
}

// Every pending file has a name of its own: the process and the moment of
// the save, so that no count need be kept. A name still taken (a leftover of
// a killed game whose process number came round again) is passed over.
int CreatePendingFile(const std::string& path, std::string& pending) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long long moment =
        static_cast<unsigned long long>(now.tv_sec) * 1'000'000'000ULL + static_cast<unsigned long long>(now.tv_nsec);
    for (unsigned long long attempt = 0; attempt < 100; ++attempt) {
        pending = path + "." + std::to_string(::getpid()) + "." + std::to_string(moment + attempt) + ".new";
        const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}
