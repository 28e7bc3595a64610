// The score file bikehigh.sco in the current directory: nine values, one a
// line, each line ended by CR LF, the two trick names in double quotes.
#pragma once

#include <string>
#include <string_view>

#include "records/record_book.h"

inline constexpr const char* scoreFileName = "bikehigh.sco";

// The score file that comes with the game, compiled into the program.
std::string_view DefaultScoreFileBytes();

// Fills recordBook from the score file. A missing file stops the program with
// "File not found", fewer than nine values with "Input past end of file", a
// number out of range with "Overflow".
void loadRecordBook();

// Saves the image of the nine values as the new score file. A save that cannot
// be made stops the program with the system's reason ("Disk full",
// "Permission denied", ...) and leaves the old file as it was.
void writeScoreFile(const RecordBook& image);

// The bytes of the file for an image: nine lines, CR LF each.
std::string scoreFileText(const RecordBook& image);
