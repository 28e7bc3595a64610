// The program's files, read and replaced safely: the start of a file read
// without blocking, and a file replaced safely. A replacement goes to a file of its own
// beside the old one, is flushed to the disk and then renamed over it, so
// that the file always holds either the old bytes or the new ones, whole,
// even while other games save into the same folder.
#pragma once

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

class FileLock;

// The one write the save makes; tests replace it to fail half way or fake a
// full disk. Behaves as write(2): bytes written, or -1 with errno set.
using FileWriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
extern FileWriteFunction fileWriteFunction;

// What a path that is no plain file (a folder, a pipe, a device) gives: DOS
// and the program open plain files only.
inline constexpr int notAPlainFile = ENODEV;

// Reads the start of the file at path, at most limit bytes, into bytes; more
// tells whether the file goes on after them. Only a plain file is read (a
// pipe or a device would never end): anything else gives notAPlainFile.
// Returns 0, or the errno of the failure.
int ReadBoundedFile(const std::string& path, std::string& bytes, size_t limit, bool& more);

// The file a save of path replaces: path itself, or, when path is a symbolic
// link, the file it leads to, so that the link survives the save. Returns 0,
// or the errno of the failure (a link that leads nowhere).
int SaveTargetOf(const std::string& path, std::string& target);

// Whether name (a file name without its folder) is the pending file of a
// replacement of the file named targetName: targetName.<pid>.<n>.new.
bool IsPendingFileName(std::string_view name, std::string_view targetName);

// Replaces the file at path by bytes, under its lock: the new bytes wait in a
// pending file of this save's own, created anew, and the pending files that
// killed saves left are removed first. Returns 0, or the errno of the
// failure; the old file is then left as it was.
int ReplaceFileSafely(const std::string& path, std::string_view bytes, const FileLock& lock);

