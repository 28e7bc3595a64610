// The run-time's reading of a decimal number: an optional sign, digits, an
// optional fraction and an optional exponent. Used by the score file and the
// command line.
#pragma once

#include <cstddef>
#include <string_view>

struct DecimalNumber {
    bool found = false; // the text begins with a number
    double value = 0;   // its value (infinite when too large for a double)
    size_t length = 0;  // characters taken
};

// Reads the number at the very start of text; blanks are not skipped here.
DecimalNumber readDecimalNumber(std::string_view text);

// Blanks skipped, then the number; 0 when the text does not begin with one.
double decimalValueOf(std::string_view text);
