// The reader of the score file's fields, one value a read, as the run-time
// reads a text file: numbers end at a comma, a blank or the end of a line,
// texts run to their closing quote or to a comma or the end of a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/records/record_book.h"

struct ScoreFieldReader {
    std::string_view bytes; // the file, or its start; a Ctrl-Z counts as its end
    size_t position = 0;
    bool cut = false;       // the file goes on after bytes
    std::string_view failure; // the first failure of a read, or empty
};

inline constexpr std::string_view inputPastEnd = "Input past end of file";
inline constexpr std::string_view overflow = "Overflow";
// A field that runs on past the start of a file that was read: the file is
// far larger than any score file.
inline constexpr std::string_view fileTooLarge = "File too large";

// Reads the nine values in the order of the file. Returns the message of the
// first failure, or an empty text when all nine were read; book is then
// complete.
std::string_view readRecordBook(ScoreFieldReader& reader, RecordBook& book);
