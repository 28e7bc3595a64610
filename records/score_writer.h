// The safe save of the score file: the new records go to a file beside the
// old one, are flushed to the disk and then renamed over it, so that the file
// always holds either the old records or the new ones, whole.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// The one write the save makes; tests replace it to fail half way or fake a
// full disk. Behaves as write(2): bytes written, or -1 with errno set.
using ScoreWriteFunction = ssize_t (*)(int fd, const void* data, size_t size);
extern ScoreWriteFunction scoreWriteFunction;

// Where the new records wait before the rename: path + ".new". A leftover of
// a killed save is simply overwritten by the next one.
std::string pendingSavePath(const std::string& path);

// Replaces the file at path by bytes. Returns 0, or the errno of the failure;
// the old file is then left as it was.
int saveFileSafely(const std::string& path, std::string_view bytes);

// The run-time's message for a failed file operation, in plain words.
std::string fileErrorMessage(int error);
