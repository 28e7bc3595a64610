// Text read line by line from a plain file or a pipe, never more of it than
// a limit on the whole: a pipe without end (`yes | ...`) is read up to the
// limit and no further, and what was read is not kept but for the line at
// hand. Opened without blocking: a pipe that no program writes to gives
// pipeWithoutWriter instead of a wait for ever, and one whose writer stalls
// is waited for only until the caller asks the read to stop.
#pragma once

#include <cerrno>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "files/file_errors.h"

// What reading more than the limit gives.
inline constexpr int beyondTheLimit = EFBIG;

// Hands each line (without its line end: LF, CR LF or a CR alone) to onLine, which returns false to
// stop. A line longer than lineLimit is handed over as its first
// lineLimit + 1 bytes. Returns 0 at the end of the text or when onLine
// stopped; beyondTheLimit when the text goes on past wholeLimit bytes (the
// lines before are handed over); EISDIR for a folder, notAPlainFile for a
// device, pipeWithoutWriter for a pipe that gives nothing; readingStopped
// when stopAsked said so (it is asked between reads, and at least every
// stopCheckMs while a pipe gives nothing); or the errno of the failure.
int ReadLinesBounded(const std::string& path, size_t wholeLimit, size_t lineLimit,
                     const std::function<bool(std::string_view line)>& onLine,
                     const std::function<bool()>& stopAsked = {});

inline constexpr int stopCheckMs = 50;
