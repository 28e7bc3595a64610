#include "game/records/score_file.h"

#include <optional>

#include "pc/dos_files.h"
#include "pc/run_time_error.h"
#include "game/records/score_reader.h"
#include "game/app/game_state.h"

namespace {

std::string numberLine(int16_t value) { return std::to_string(value) + "\r\n"; }
// A text goes between double quotes. The file has no way to quote a quote,
// so a name holding one (it can only come from a hand-made file, as a field
// without quotes) is written without them, exactly as it was read: after a
// lone line feed, which the reader drops, where it begins with a quote or a
// blank. One that could not be read back that way either has its quotes
// turned into apostrophes, so that it can never run into the next field.
std::string textLine(const std::string& text) {
    if (text.find('"') == std::string::npos) return "\"" + text + "\"\r\n";
    const bool readsBackBare = text.back() != ' ' && text.back() != '\t' &&
                               text.find_first_of(",\r\n\x1a") == std::string::npos;
    if (readsBackBare) {
        const bool needsLead = text.front() == '"' || text.front() == ' ' || text.front() == '\t';
        return (needsLead ? "\n" : "") + text + "\r\n";
    }
    std::string kept;
    for (char c : text) {
        if (c == '"') kept += '\'';
        else if (c != '\r' && c != '\n' && c != '\x1a') kept += c;
    }
    return "\"" + kept + "\"\r\n";
}

// Whether the round's best trick (in image) beats the one of book, judged as
// a landing judges it against the records: more flips in Arcade; in
// Simulation more flips, landed at more than half the recorded percentage.
bool trickBeats(const RecordBook& image, const RecordBook& book, bool simulation) {
    if (!simulation) return arcadeTrickBeats(image.arcadeTrickFlips, book);
    return simTrickBeats(image.simTrickFlips, image.simTrickPercent, book);
}

// The file's records with those of the round that still beat them.
RecordBook mergedRecords(const RecordBook& image, ScoreSave save, const RecordBook& onDisk) {
    RecordBook book = onDisk;
    if (save.bestTrick && trickBeats(image, onDisk, save.simulation)) {
        if (save.simulation) {
            book.simTrickFlips = image.simTrickFlips;
            book.simTrickName = image.simTrickName;
            book.simTrickPoints = image.simTrickPoints;
            book.simTrickPercent = image.simTrickPercent;
        } else {
            book.arcadeTrickFlips = image.arcadeTrickFlips;
            book.arcadeTrickPoints = image.arcadeTrickPoints;
            book.arcadeTrickName = image.arcadeTrickName;
        }
    }
    if (save.highScore) {
        // A score equal to the record counts as a new high score.
        int16_t& record = save.simulation ? book.simHighScore : book.arcadeHighScore;
        const int16_t score = save.simulation ? image.simHighScore : image.arcadeHighScore;
        if (score >= record) record = score;
    }
    return book;
}

// The records in bytes (the start of a file that goes on when more), if they read.
std::optional<RecordBook> recordsIn(const std::string& bytes, bool more) {
    ScoreFieldReader reader{bytes, 0, more, {}};
    RecordBook book;
    if (!readRecordBook(reader, book).empty()) return std::nullopt;
    return book;
}

// The save under the file's lock; save is null for an image saved as it is.
// Returns 0 or the errno of the failure.
int saveRecords(const RecordBook& image, const ScoreSave* save) {
    bool merged = false;
    std::string text;
    const int error =
        DosSaveFile(scoreFileName, scoreFileReadLimit, [&](const std::optional<std::string>& bytes, bool more) {
            RecordBook book = image;
            if (save != nullptr && bytes) {
                const std::optional<RecordBook> onDisk = recordsIn(*bytes, more);
                merged = onDisk && *bytes != scoreFileState().lastSeen;
                if (merged) book = mergedRecords(image, *save, *onDisk);
            }
            text = scoreFileText(book);
            return text;
        });
    // The game's next image grows from its own records: after a merge they
    // lack what the other game saved, so the next save must merge again.
    if (error == 0) scoreFileState().lastSeen = merged ? std::nullopt : std::optional<std::string>(text);
    return error;
}

} // namespace

void loadRecordBook() {
    constexpr const char* place = "loadRecordBook";
    std::string bytes;
    bool more = false;
    if (const int error = DosReadFile(scoreFileName, bytes, scoreFileReadLimit, more))
        RunTimeError(DosErrorMessage(error), place);
    ScoreFieldReader reader{bytes, 0, more, {}};
    RecordBook book;
    if (const std::string_view failure = readRecordBook(reader, book); !failure.empty())
        RunTimeError(failure, place);
    recordBook() = book;
    scoreFileState().lastSeen = bytes;
}

std::string scoreFileText(const RecordBook& image) {
    return numberLine(image.arcadeHighScore) + numberLine(image.simHighScore) +
           numberLine(image.arcadeTrickFlips) + numberLine(image.arcadeTrickPoints) +
           textLine(image.arcadeTrickName) + numberLine(image.simTrickFlips) +
           textLine(image.simTrickName) + numberLine(image.simTrickPoints) +
           numberLine(image.simTrickPercent);
}

void writeScoreFile(const RecordBook& image, ScoreSave save) {
    if (const int error = saveRecords(image, &save)) RunTimeError(DosErrorMessage(error), "writeScoreFile");
}

void writeScoreFile(const RecordBook& image) {
    if (const int error = saveRecords(image, nullptr)) RunTimeError(DosErrorMessage(error), "writeScoreFile");
}
