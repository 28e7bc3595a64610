#include "records/score_reader.h"

#include "pc/run_time_error.h"
#include "kit/numbers.h"
#include "records/decimal_number.h"

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = 26;

bool atEnd(const ScoreFieldReader& reader) {
    return reader.position >= reader.bytes.size() || reader.bytes[reader.position] == endOfFileMark;
}

char current(const ScoreFieldReader& reader) { return reader.bytes[reader.position]; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

void skipBlanks(ScoreFieldReader& reader) {
    while (!atEnd(reader) && isBlank(current(reader))) ++reader.position;
}

// Every read begins on a field: one left before the end, or the program stops.
void startField(ScoreFieldReader& reader, std::string_view place) {
    skipBlanks(reader);
    if (atEnd(reader)) RunTimeError("Input past end of file", place);
}

// A carriage return ends a line and takes the line feed right after it.
void takeLineEnd(ScoreFieldReader& reader) {
    ++reader.position;
    if (!atEnd(reader) && current(reader) == lineFeed) ++reader.position;
}

// After a field: blanks up to a comma or the end of the line are passed over,
// so that the next read begins on the following field.
void finishField(ScoreFieldReader& reader) {
    skipBlanks(reader);
    if (atEnd(reader)) return;
    if (current(reader) == ',') {
        ++reader.position;
    } else if (current(reader) == carriageReturn) {
        takeLineEnd(reader);
    }
}

} // namespace

int16_t readNumberField(ScoreFieldReader& reader, std::string_view place) {
    startField(reader, place);
    std::string field;
    while (!atEnd(reader)) {
        const char c = current(reader);
        if (c == ',' || isBlank(c) || c == carriageReturn) break;
        if (c != lineFeed) field += c; // a lone line feed ends nothing
        ++reader.position;
    }
    finishField(reader);
    const double rounded = RoundHalfEven(readDecimalNumber(field).value);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) RunTimeError("Overflow", place);
    return static_cast<int16_t>(rounded);
}

std::string readTextField(ScoreFieldReader& reader, std::string_view place) {
    startField(reader, place);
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
