/*
 * Reads plain files up to a limit and replaces them through a rename. Both ReplaceFileSafely and
 * ReplaceFile end in replace, which resolves a link, checks the target, fills a pending file and
 * renames it; they differ in the lock, and so in whether leftovers are cleared. CreateFileIfAbsent
 * takes the lock itself and then goes the locked way, while CreateNewFile writes straight to the
 * path without a pending file. Errors travel as return values, 0 for success.
 */
#include "files/safe_file.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_lock.h"
#include "files/file_writing.h"

namespace {

std::string nameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

int writePendingFile(int fd, std::string_view bytes, mode_t mode, const FileOperations& operations) {
    // The descriptor is closed whatever fails, and the first error wins; a failed close counts
    // too, since a write error may show only there.
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0) error = WriteAllFlushed(fd, bytes, operations);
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

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The replacement itself; locked tells whether the caller holds the lock of
// path, under which the leftovers of killed saves may go.
int replace(const std::string& given, std::string_view bytes, const FileOperations& operations, bool locked) {
    std::string path;
    if (const int error = SaveTargetOf(given, path)) return error;
    const std::string directory = DirectoryOf(path);
    if (const int error = CheckWritable(directory, true)) return error;
    if (const int error = CheckWritable(path, false)) return error;

    mode_t mode = 0644;
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
        // A rename over a pipe or a device would replace it, not write to it.
        if (!S_ISREG(status.st_mode)) return notAPlainFile;
        mode = status.st_mode & 07777;
    }

    // Done before this save makes its own pending file, which would otherwise match the name
    // pattern and be removed as well.
    if (locked) removeLeftovers(directory, nameOf(path));
    std::string pending;
    const int fd = CreatePendingFile(path, pending);
    if (fd < 0) return -fd;
    int error = writePendingFile(fd, bytes, mode, operations);
    // Until this rename the old file is untouched, so a failure only has the pending file to
    // remove.
    if (error == 0 && ::rename(pending.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(pending.c_str());
        return error;
    }
    FlushFolder(directory);
    return 0;
}

} // namespace

int ReadBoundedFile(const std::string& path, std::string& bytes, size_t limit, bool& more) {
    more = false;
    // Without waiting, so that a pipe with no writer does not hold the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno;
    struct stat status {};
    int error = ::fstat(fd, &status) != 0 ? errno : 0;
    if (error == 0 && !S_ISREG(status.st_mode)) error = notAPlainFile;
    char buffer[4096];
    // With limit 10000 and full reads, the loop asks for 4096, 4096 and 1809 bytes; the 10001
    // bytes are then cut to 10000 and more is set. Bytes already in the string count towards the
    // limit, so it should come in empty.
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
    // Nothing at path is no error here: the path itself becomes the target, so that a new file can
    // be made.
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
    // The length test comes first: it keeps the index and the subtraction below in range.
    if (name.size() < targetName.size() + 1 + ending.size() || name.substr(0, targetName.size()) != targetName ||
        name[targetName.size()] != '.' || !name.ends_with(ending))
        return false;
    const std::string_view middle =
        name.substr(targetName.size() + 1, name.size() - targetName.size() - 1 - ending.size());
    // For a.dat.12.3.new and a.dat the middle is 12.3, split into 12 and 3. A second dot, as in
    // 12.3.4, lands in the last part and fails the digit test.
    const size_t dot = middle.find('.');
    return dot != std::string_view::npos && allDigits(middle.substr(0, dot)) && allDigits(middle.substr(dot + 1));
}

int ReplaceFileSafely(const std::string& path, std::string_view bytes, const FileLock& lock) {
    return ReplaceFileSafely(path, bytes, lock, FileOperations{});
}

int ReplaceFileSafely(const std::string& path, std::string_view bytes, const FileLock& lock,
                      const FileOperations& operations) {
    // Clearing leftovers without the lock could delete the pending file of a save still under way.
    if (!lock.held()) return ENOLCK;
    return replace(path, bytes, operations, true);
}

int ReplaceFile(const std::string& path, std::string_view bytes, const FileOperations& operations) {
    return replace(path, bytes, operations, false);
}

int CreateFileIfAbsent(const std::string& path, std::string_view bytes, const FileOperations& operations) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) return 0;
    // Only a missing file goes on; any other failure leaves open what is there.
    if (errno != ENOENT) return errno;
    FileLock lock;
    if (const int error = lock.take(path)) return error;
    // Another game may have written it while this one waited for the lock.
    if (::lstat(path.c_str(), &status) == 0) return 0;
    return ReplaceFileSafely(path, bytes, lock, operations);
}

int CreateNewFile(const std::string& path, std::string_view bytes, const FileOperations& operations) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    // Returns before the unlink below, so a file that was there already is not removed.
    if (fd < 0) return errno;
    int error = WriteAllFlushed(fd, bytes, operations);
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        return error;
    }
    FlushFolder(DirectoryOf(path));
    return 0;
}
