#include "game/records/score_reader.h"

#include "kit/numbers.h"
#include "game/records/decimal_number.h"

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = 26;

bool atEnd(const ScoreFieldReader& reader) {
    return reader.position >= reader.bytes.size() || reader.bytes[reader.position] == endOfFileMark;
}

// Where the bytes of a cut file run out, what follows is unknown: no field
// may end there.
bool atCut(const ScoreFieldReader& reader) { return reader.cut && reader.position >= reader.bytes.size(); }

char current(const ScoreFieldReader& reader) { return reader.bytes[reader.position]; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void fail(ScoreFieldReader& reader, std::string_view message) {
    if (reader.failure.empty()) reader.failure = message;
}

void skipBlanks(ScoreFieldReader& reader) {
    while (!atEnd(reader) && isBlank(current(reader))) ++reader.position;
}

// Every read begins on a field: one left before the end, or the read fails.
bool startField(ScoreFieldReader& reader) {
    if (!reader.failure.empty()) return false;
    skipBlanks(reader);
    if (atCut(reader)) fail(reader, fileTooLarge);
    else if (atEnd(reader)) fail(reader, inputPastEnd);
    return reader.failure.empty();
}

// A carriage return ends a line and takes the line feed right after it.
void takeLineEnd(ScoreFieldReader& reader) {
    ++reader.position;
    if (!atEnd(reader) && current(reader) == lineFeed) ++reader.position;
}

// After a field: blanks up to a comma or the end of the line are passed over,
// so that the next read begins on the following field.
void finishField(ScoreFieldReader& reader) {
    if (atCut(reader)) fail(reader, fileTooLarge);
    skipBlanks(reader);
    if (atEnd(reader)) return;
    if (current(reader) == ',') {
        ++reader.position;
    } else if (current(reader) == carriageReturn) {
        takeLineEnd(reader);
    }
}

int16_t takeNumber(ScoreFieldReader& reader) {
    if (!startField(reader)) return 0;
    std::string field;
    while (!atEnd(reader)) {
        const char c = current(reader);
        if (c == ',' || isBlank(c) || c == carriageReturn) break;
        if (c != lineFeed) field += c; // a lone line feed ends nothing
        ++reader.position;
    }
    finishField(reader);
    if (!reader.failure.empty()) return 0;
    const double rounded = RoundHalfEven(readDecimalNumber(field).value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        fail(reader, overflow);
        return 0;
    }
    return static_cast<int16_t>(rounded);
}

std::string takeText(ScoreFieldReader& reader) {
    if (!startField(reader)) return {};
    std::string text;
    if (current(reader) == '"') {
        ++reader.position;
        while (!atEnd(reader) && current(reader) != '"' && current(reader) != carriageReturn) {
            if (current(reader) != lineFeed) text += current(reader);
            ++reader.position;
        }
        if (!atEnd(reader) && current(reader) == '"') ++reader.position;
    } else {
        while (!atEnd(reader) && current(reader) != ',' && current(reader) != carriageReturn) {
            if (current(reader) != lineFeed) text += current(reader);
            ++reader.position;
        }
        while (!text.empty() && isBlank(text.back())) text.pop_back();
    }
    finishField(reader);
    return text;
}

} // namespace

std::string_view readRecordBook(ScoreFieldReader& reader, RecordBook& book) {
    book.arcadeHighScore = takeNumber(reader);
    book.simHighScore = takeNumber(reader);
    book.arcadeTrickFlips = takeNumber(reader);
    book.arcadeTrickPoints = takeNumber(reader);
    book.arcadeTrickName = takeText(reader);
    book.simTrickFlips = takeNumber(reader);
    book.simTrickName = takeText(reader);
    book.simTrickPoints = takeNumber(reader);
    book.simTrickPercent = takeNumber(reader);
    return reader.failure;
}
