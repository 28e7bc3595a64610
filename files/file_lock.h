// The lock every save of a file takes: an exclusive flock on a lock file
// beside it (path + ".lock"), held from the save's read of the file to its
// rename. Games sharing a folder thus save one after the other, and each
// sees what the one before it wrote.
#pragma once

#include <string>

class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    // Waits for the lock of the file at path (only while another game holds
    // it: the lock file is opened without blocking). Returns 0, or the errno
    // of the failure: a folder the player may not write cannot hold the lock
    // file, and a folder, pipe or device in its place gives notAPlainFile.
    int take(const std::string& path);
    bool held() const { return fd >= 0; }

private:
    int fd = -1;
};

// The lock file of the file at path.
std::string LockPathOf(const std::string& path);
