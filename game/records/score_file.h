// The score file bikehigh.sco in the folder DOS runs the game in: nine values, one a
// line, each line ended by CR LF, the two trick names in double quotes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "game/records/record_book.h"

inline constexpr const char* scoreFileName = "bikehigh.sco";

// The most of the file the reader looks at: the nine values must lie within
// it. A score file is under a hundred bytes; a larger one loads while its
// values do, and one whose values run on past it is no score file at all.
inline constexpr size_t scoreFileReadLimit = 64 * 1024;

// The score file that comes with the game, compiled into the program.
std::string_view DefaultScoreFileBytes();

// Fills recordBook from the score file. A missing file stops the program with
// "File not found", a folder, pipe or device with "File access denied", fewer
// than nine values with "Input past end of file", a number out of range with
// "Overflow", values running on past scoreFileReadLimit with "File too large".
void loadRecordBook();

// Which records a save at the end of a round carries: the round's mode, and
// its new high score, its new best trick, or both.
struct ScoreSave {
    bool simulation = false;
    bool highScore = false;
    bool bestTrick = false;
};

// Saves the records of a round. Other games may share the folder and have
// saved since this one read the file: the save reads it again and changes
// only the records of save that the round still beats there (a high score at
// least the file's, a best trick better than the file's by the landing's
// rules), so that no player's record is lost. When nobody else has saved, or
// the file no longer reads, image is saved as it is. A save that cannot be
// made stops the program with the system's reason ("Disk full",
// "Permission denied", ...) and leaves the old file as it was.
void writeScoreFile(const RecordBook& image, ScoreSave save);

// Saves the image of the nine values as the new score file, as they are.
void writeScoreFile(const RecordBook& image);

// The bytes of the file for an image: nine lines, CR LF each.
std::string scoreFileText(const RecordBook& image);
