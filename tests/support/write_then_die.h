// A disk write that kills its process part way, for a test's child: what a
// kill at any byte of a write leaves behind.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>

#include "files/file_operations.h"

namespace write_then_die_detail {
inline size_t bytesBeforeKill = 0;

inline ssize_t writeThenDie(int fd, const void* data, size_t size) {
    if (bytesBeforeKill == 0) ::raise(SIGKILL);
    const size_t n = std::min(size, bytesBeforeKill);
    bytesBeforeKill -= n;
    return ::write(fd, data, n);
}
} // namespace write_then_die_detail

// File operations whose writes kill the process once bytes have been written;
// set before the fork, used in the child.
inline FileOperations OperationsKilledAfter(size_t bytes) {
    write_then_die_detail::bytesBeforeKill = bytes;
    return {.write = write_then_die_detail::writeThenDie};
}
