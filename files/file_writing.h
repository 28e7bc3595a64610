// The steps every write of the file layer shares.
#pragma once

#include <string>
#include <string_view>

#include "files/file_operations.h"

// Writes all of bytes to fd, through short and interrupted writes. A write
// that takes nothing counts as a full disk. Returns 0, or the errno of the
// failure.
int WriteAll(int fd, std::string_view bytes, const FileOperations& operations);

// WriteAll, then flushes the bytes to the disk.
int WriteAllFlushed(int fd, std::string_view bytes, const FileOperations& operations);

// Makes a rename or a creation in the folder last; a file system that cannot
// flush a folder has still made the change, so that is no failure.
void FlushFolder(const std::string& folder);

// The folder of path ("." for a bare name).
std::string DirectoryOf(const std::string& path);

// Whether the file or folder at path may be written: a read-only one refuses
// the write, even to a user whom the system would let through, since the
// rename would otherwise replace a read-only file. A path that is not there
// is an error only when it must exist. Returns 0, or the errno.
int CheckWritable(const std::string& path, bool mustExist);

// Creates the pending file of a replacement of path, a name of its own
// (path.<pid>.<n>.new, see IsPendingFileName). Returns the open descriptor,
// or minus the errno of the failure.
int CreatePendingFile(const std::string& path, std::string& pending);
