// The system calls a save makes that a test may want to fail: handed to the
// save by its caller (the machine's DOS holds the set its run was started
// with), never swapped in a global while the program runs.
#pragma once

#include <cstddef>
#include <sys/types.h>
#include <unistd.h>

struct FileOperations {
    // Behaves as write(2): bytes written, or -1 with errno set.
    ssize_t (*write)(int fd, const void* data, size_t size) = ::write;
};
