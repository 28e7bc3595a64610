#include "records/score_file.h"

#include "pc/dos_files.h"
#include "pc/run_time_error.h"
#include "records/score_reader.h"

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

} // namespace

void loadRecordBook() {
    constexpr const char* place = "loadRecordBook";
    std::string bytes;
    if (const int error = ReadDosFile(scoreFileName, bytes)) RunTimeError(DosErrorMessage(error), place);

    ScoreFieldReader reader{bytes};
    recordBook.arcadeHighScore = readNumberField(reader, place);
    recordBook.simHighScore = readNumberField(reader, place);
    recordBook.arcadeTrickFlips = readNumberField(reader, place);
    recordBook.arcadeTrickPoints = readNumberField(reader, place);
    recordBook.arcadeTrickName = readTextField(reader, place);
    recordBook.simTrickFlips = readNumberField(reader, place);
    recordBook.simTrickName = readTextField(reader, place);
    recordBook.simTrickPoints = readNumberField(reader, place);
    recordBook.simTrickPercent = readNumberField(reader, place);
}

std::string scoreFileText(const RecordBook& image) {
    return numberLine(image.arcadeHighScore) + numberLine(image.simHighScore) +
           numberLine(image.arcadeTrickFlips) + numberLine(image.arcadeTrickPoints) +
           textLine(image.arcadeTrickName) + numberLine(image.simTrickFlips) +
           textLine(image.simTrickName) + numberLine(image.simTrickPoints) +
           numberLine(image.simTrickPercent);
}

void writeScoreFile(const RecordBook& image) {
    if (const int error = ReplaceDosFile(scoreFileName, scoreFileText(image))) {
        RunTimeError(DosErrorMessage(error), "writeScoreFile");
    }
}
