// Files read from inside one folder only, as a server serves its site: the
// path is resolved beneath the folder by the kernel, so neither "..", an
// absolute path nor a symbolic link can lead out of it.
#pragma once

#include <cstddef>
#include <string>

#include "files/file_errors.h"

// Reads the plain file at relative (a path inside folder), at most limit
// bytes, into bytes; more tells whether it goes on after them. Returns 0,
// EXDEV for a path that leads out of the folder, notAPlainFile for a
// folder, pipe or device, or the errno of the failure.
int ReadFileBeneath(const std::string& folder, const std::string& relative, std::string& bytes, size_t limit,
                    bool& more);
