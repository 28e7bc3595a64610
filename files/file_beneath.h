// Files read from inside one folder only, as a server serves its site: the
// path is resolved beneath the folder by the kernel, so neither "..", an
// absolute path nor a symbolic link can lead out of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <utility>

#include "files/file_errors.h"

// Reads the plain file at relative (a path inside folder), at most limit
// bytes, into bytes; more tells whether it goes on after them. Returns 0,
// EXDEV for a path that leads out of the folder, notAPlainFile for a
// folder, pipe or device, or the errno of the failure.
int ReadFileBeneath(const std::string& folder, const std::string& relative, std::string& bytes, size_t limit,
                    bool& more);

// A plain file opened beneath a folder, for sending it whole: its descriptor
// (closed with the object unless taken), its size and its identity, which
// changes when the file is written or replaced.
class FileBeneath {
public:
    FileBeneath() = default;
    FileBeneath(const FileBeneath&) = delete;
    FileBeneath& operator=(const FileBeneath&) = delete;
    FileBeneath(FileBeneath&& other) noexcept { *this = std::move(other); }
    FileBeneath& operator=(FileBeneath&& other) noexcept;
    ~FileBeneath();
    bool open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The descriptor, now the caller's to close.
    int Release();
    uint64_t size = 0;
    int64_t modifiedNs = 0; // since the epoch
    uint64_t device = 0;
    uint64_t inode = 0;

private:
    friend int OpenFileBeneath(const std::string&, const std::string&, FileBeneath&);
    int fd_ = -1;
};

// Opens the plain file at relative beneath folder for reading, as
// ReadFileBeneath does (never waiting on a FIFO or a device). Returns 0 or
// the same errors.
int OpenFileBeneath(const std::string& folder, const std::string& relative, FileBeneath& file);
