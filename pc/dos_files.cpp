#include "pc/dos_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

DosWriteFunction dosWriteFunction = ::write;

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A read-only file or folder refuses the save, even to a user whom the system
// would let through: the rename would otherwise replace a read-only file.
int checkWritable(const std::string& path, bool mustExist) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return mustExist ? errno : 0;
    if ((status.st_mode & 0222) == 0) return EACCES;
    if (::access(path.c_str(), W_OK) != 0) return errno;
    return 0;
}

int writeAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = dosWriteFunction(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC; // nothing more goes onto the disk
        done += static_cast<size_t>(n);
    }
    return 0;
}

int writePendingFile(const std::string& pending, std::string_view bytes, mode_t mode) {
    // Whatever a killed save left there, even read-only, gives way.
    ::unlink(pending.c_str());
    const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return errno;
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0) error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Makes the rename itself last; a file system that cannot flush a folder
// has still renamed the file, so that is no failure of the save.
void flushDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

int ReadDosFile(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    char buffer[4096];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return error;
}

std::string PendingReplacementPath(const std::string& path) { return path + ".new"; }

int ReplaceDosFile(const std::string& path, std::string_view bytes) {
    const std::string directory = directoryOf(path);
    if (const int error = checkWritable(directory, true)) return error;
    if (const int error = checkWritable(path, false)) return error;

    mode_t mode = 0644;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) mode = status.st_mode & 07777;

    const std::string pending = PendingReplacementPath(path);
    int error = writePendingFile(pending, bytes, mode);
    if (error == 0 && ::rename(pending.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(pending.c_str());
        return error;
    }
    flushDirectory(directory);
    return 0;
}

std::string DosErrorMessage(int error) {
    switch (error) {
    case ENOENT: return "File not found";
    case ENOSPC:
    case EDQUOT: return "Disk full";
    case EACCES:
    case EPERM:
    case EROFS: return "Permission denied";
    default: return std::strerror(error);
    }
}
