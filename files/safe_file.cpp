#include "files/safe_file.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_lock.h"

FileWriteFunction fileWriteFunction = ::write;

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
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
        const ssize_t n = fileWriteFunction(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC; // nothing more goes onto the disk
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Every pending file has a name of its own: the process and a count of its
// saves. A name still taken (a leftover of a killed game whose process number
// came round again) is passed over for the next count.
int createPendingFile(const std::string& path, std::string& pending) {
    static unsigned long saves = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        pending = path + "." + std::to_string(::getpid()) + "." + std::to_string(++saves) + ".new";
        const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}

int writePendingFile(int fd, std::string_view bytes, mode_t mode) {
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0) error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Under the lock no other save is under way, so every pending file of path
// there is the leftover of a save that was killed.
void removeLeftovers(const std::string& directory, const std::string& name) {
    DIR* folder = ::opendir(directory.c_str());
    if (folder == nullptr) return;
    while (const dirent* entry = ::readdir(folder)) {
        if (IsPendingFileName(entry->d_name, name)) ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

// Makes the rename itself last; a file system that cannot flush a folder
// has still renamed the file, so that is no failure of the save.
void flushDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

int ReadBoundedFile(const std::string& path, std::string& bytes, size_t limit, bool& more) {
    more = false;
    // Without waiting, so that a pipe with no writer does not hold the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat status {};
    int error = ::fstat(fd, &status) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(status.st_mode)) error = notAPlainFile;
    char buffer[4096];
    while (error == 0) {
        // One byte past the limit tells whether the file goes on.
        const size_t wanted = std::min(sizeof buffer, limit + 1 - bytes.size());
        const ssize_t n = ::read(fd, buffer, wanted);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
        if (bytes.size() > limit) {
            bytes.resize(limit);
            more = true;
            break;
        }
    }
    ::close(fd);
    return error;
}

int SaveTargetOf(const std::string& path, std::string& target) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        target = path;
        return 0;
    }
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return errno;
    target = resolved;
    std::free(resolved);
    return 0;
}

bool IsPendingFileName(std::string_view name, std::string_view targetName) {
    constexpr std::string_view ending = ".new";
    if (name.size() < targetName.size() + 1 + ending.size() || name.substr(0, targetName.size()) != targetName ||
        name[targetName.size()] != '.' || !name.ends_with(ending))
        return false;
    const std::string_view middle =
        name.substr(targetName.size() + 1, name.size() - targetName.size() - 1 - ending.size());
    const size_t dot = middle.find('.');
    return dot != std::string_view::npos && allDigits(middle.substr(0, dot)) && allDigits(middle.substr(dot + 1));
}

int ReplaceFileSafely(const std::string& path, std::string_view bytes, const FileLock& lock) {
    if (!lock.held()) return ENOLCK;
    const std::string directory = directoryOf(path);
    if (const int error = checkWritable(directory, true)) return error;
    if (const int error = checkWritable(path, false)) return error;

    mode_t mode = 0644;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) mode = status.st_mode & 07777;

    removeLeftovers(directory, nameOf(path));
    std::string pending;
    const int fd = createPendingFile(path, pending);
    if (fd < 0) return -fd;
    int error = writePendingFile(fd, bytes, mode);
    if (error == 0 && ::rename(pending.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(pending.c_str());
        return error;
    }
    flushDirectory(directory);
    return 0;
}
