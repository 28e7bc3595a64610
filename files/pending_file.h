// A file written whole or not at all, as it is made: its bytes go to a
// pending file beside it, and only Commit, once every byte is on the disk,
// renames the pending file over it. A pending file that is never committed (a
// failed write, a stop, a throw) is removed, and whatever was at the path
// before stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "files/file_operations.h"

class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile() { Abandon(); }

    // Makes the pending file of path (a link is written through, as a save
    // does). A folder at path gives EISDIR, anything else but a plain file
    // notAPlainFile, a folder that cannot be written its reason. Returns 0,
    // or the errno of the failure.
    int Create(const std::string& path, const FileOperations& operations = {});
    // Adds bytes, all of them; 0 or the errno of the failure (ENOSPC when the
    // disk takes nothing more, EFBIG past the file-size limit).
    int Write(std::string_view bytes);
    // Flushes the pending file to the disk and renames it over the path.
    // Returns 0, or the errno of the failure; the pending file is gone then.
    int Commit();
    // Removes the pending file, if there is one.
    void Abandon();

    bool Open() const { return fd_ >= 0; }
    const std::string& Target() const { return target_; }

private:
    std::string target_;
    std::string pending_;
    int fd_ = -1;
    mode_t mode_ = 0644;
    FileOperations operations_;
};
