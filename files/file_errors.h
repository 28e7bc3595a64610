// The reasons the file layer gives beside the system's own errno values, and
// their text for the program's messages.
#pragma once

#include <cerrno>
#include <string>

// What a path that is no plain file (a folder, a pipe, a device) gives: DOS
// and the program open plain files only.
inline constexpr int notAPlainFile = ENODEV;
// A pipe read from that no program writes to, and one written to that no
// program reads: waiting for the other end would hang the game. (Values no
// operation on a file gives otherwise.)
inline constexpr int pipeWithoutWriter = ENOTCONN;
inline constexpr int pipeWithoutReader = EDESTADDRREQ;
// A read that its caller asked to stop (a stop signal came) before its end.
inline constexpr int readingStopped = ECANCELED;

// The reason of a failed file operation for a message: the system's words,
// and plain ones for the file layer's own reasons.
std::string FileErrorText(int error);
