// The steps every write of the file layer shares.
#pragma once

#include <string>
#include <string_view>

#include "files/file_operations.h"

// Writes all of bytes to fd, through short and interrupted writes, then
// flushes them to the disk. A write that takes nothing counts as a full
// disk. Returns 0, or the errno of the failure.
int WriteAllFlushed(int fd, std::string_view bytes, const FileOperations& operations);

// Makes a rename or a creation in the folder last; a file system that cannot
// flush a folder has still made the change, so that is no failure.
void FlushFolder(const std::string& folder);
