// The program's files, read and replaced safely. Everything is opened
// without blocking, so that a pipe or a device where a file should be gives
// an error at once instead of a hang; only plain files are read, and never
// more of them than the caller's limit. A replacement goes to a pending file
// of its own beside the old one, is flushed to the disk and then renamed over
// it (and the rename flushed too), so that the file always holds either the
// old bytes or the new ones, whole, even while other games save into the
// same folder. This is the one way the program replaces a file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/file_errors.h"
#include "files/file_operations.h"

class FileLock;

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

// Replaces the file at path by bytes, under its lock (taken on the save
// target of path, as SaveTargetOf gives it): the new bytes wait in a pending file of this save's own, created
// anew, and the pending files that killed saves left are removed first. The
// file keeps its mode (a new one gets 0644) and a link is saved through.
// Anything but a plain file there gives notAPlainFile. Returns 0, or the errno of the failure; the old file
// is then left as it was.
int ReplaceFileSafely(const std::string& path, std::string_view bytes, const FileLock& lock);
int ReplaceFileSafely(const std::string& path, std::string_view bytes, const FileLock& lock,
                      const FileOperations& operations);

// The same replacement for a file only this run writes (a picture, an icon):
// without the lock, so no pending file is cleared away.
int ReplaceFile(const std::string& path, std::string_view bytes, const FileOperations& operations = {});

// Writes bytes as the file at path when there is nothing at path yet (not
// even a link), under the file's lock, by the same replacement: games
// starting together all find the file there, whole, and a failure or a kill
// half way leaves no file. Returns 0 (also when the file was there already),
// or the errno of the failure.
int CreateFileIfAbsent(const std::string& path, std::string_view bytes, const FileOperations& operations = {});

// Creates the file at path, which must not exist yet (EEXIST when it does:
// checking and creating are one step), with bytes, flushed to the disk. On
// a failure after the creation the file is removed again. Returns 0, or the
// errno of the failure.
int CreateNewFile(const std::string& path, std::string_view bytes, const FileOperations& operations = {});
