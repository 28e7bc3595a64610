/*
 * Keeps one pending file going across several calls, with fd_ and pending_ as the state they
 * share. Create must succeed first; Write then appends through fd_, and Commit or Abandon ends the
 * file. While fd_ is -1, Write and Commit give EBADF.
 */
#include "files/pending_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_errors.h"
#include "files/file_writing.h"
#include "files/safe_file.h"

int PendingFile::Create(const std::string& path, const FileOperations& operations) {
    // An object used again drops its earlier pending file and descriptor first.
    Abandon();
    if (const int error = SaveTargetOf(path, target_)) return error;
    if (const int error = CheckWritable(DirectoryOf(target_), true)) return error;
    struct stat status {};
    mode_ = 0644;
    if (::stat(target_.c_str(), &status) == 0) {
        // A rename over a folder, a pipe or a device would replace it, not write into it.
        if (S_ISDIR(status.st_mode)) return EISDIR;
        if (!S_ISREG(status.st_mode)) return notAPlainFile;
        mode_ = status.st_mode & 07777;
        if (const int error = CheckWritable(target_, false)) return error;
    }
    const int fd = CreatePendingFile(target_, pending_);
    if (fd < 0) return -fd;
    fd_ = fd;
    operations_ = operations;
    // Set on the open descriptor, so the umask takes nothing from mode_.
    if (::fchmod(fd_, mode_) != 0) {
        const int error = errno;
        Abandon();
        return error;
    }
    return 0;
}

int PendingFile::Write(std::string_view bytes) {
    if (fd_ < 0) return EBADF;
    return WriteAll(fd_, bytes, operations_);
}

int PendingFile::Commit() {
    if (fd_ < 0) return EBADF;
    // The first error is kept, and any error up to the rename skips it, so the old file stays.
    int error = ::fsync(fd_) == 0 ? 0 : errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error == 0 && ::rename(pending_.c_str(), target_.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(pending_.c_str());
    } else {
        FlushFolder(DirectoryOf(target_));
    }
    pending_.clear();
    return error;
}

void PendingFile::Abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!pending_.empty()) ::unlink(pending_.c_str());
    pending_.clear();
}
