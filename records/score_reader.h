// The reader of the score file's fields, one value a read, as the run-time
// reads a text file: numbers end at a comma, a blank or the end of a line,
// texts run to their closing quote or to a comma or the end of a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ScoreFieldReader {
    std::string_view bytes; // the whole file; a Ctrl-Z counts as its end
    size_t position = 0;
};

// Both stop the program with "Input past end of file" when no field is left,
// and readNumberField with "Overflow" for a value outside -32768 to 32767.
// place names the procedure the error report gives.
int16_t readNumberField(ScoreFieldReader& reader, std::string_view place);
std::string readTextField(ScoreFieldReader& reader, std::string_view place);
