// The machine's files, as DOS gives them to the game: a file read whole, and
// a file replaced safely. A replacement goes to a file beside the old one, is
// flushed to the disk and then renamed over it, so that the file always holds
// either the old bytes or the new ones, whole.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// The one write the save makes; tests replace it to fail half way or fake a
// full disk. Behaves as write(2): bytes written, or -1 with errno set.
using DosWriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
extern DosWriteFunction dosWriteFunction;

// Reads the whole file at path into bytes. Returns 0, or the errno of the failure.
int ReadDosFile(const std::string& path, std::string& bytes);

// Where the new bytes wait before the rename: path + ".new". A leftover of
// a killed save is simply overwritten by the next one.
std::string PendingReplacementPath(const std::string& path);

// Replaces the file at path by bytes. Returns 0, or the errno of the failure;
// the old file is then left as it was.
int ReplaceDosFile(const std::string& path, std::string_view bytes);

// The run-time's message for a failed file operation, in plain words.
std::string DosErrorMessage(int error);
