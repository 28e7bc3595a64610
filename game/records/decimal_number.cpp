/*
 * Finds by hand how far a decimal number reaches at the front of a text, then lets strtod convert
 * just that prefix. The caller gets the value together with the characters taken, or the empty
 * default result when no number begins there. The blank-skipping entry point wraps the strict one
 * and keeps only the value.
 */
#include "game/records/decimal_number.h"

#include <cstdlib>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t digitsFrom(std::string_view text, size_t at) {
    size_t end = at;
    while (end < text.size() && isDigit(text[end])) ++end;
    return end - at;
}

} // namespace

DecimalNumber readDecimalNumber(std::string_view text) {
    size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const size_t wholeDigits = digitsFrom(text, at);
    // A whole digit is required, so ".5" and a lone "-" are not found, with value 0 and length 0.
    if (wholeDigits == 0) return {};
    at += wholeDigits;
    // A point or an exponent belongs to the number only when digits follow.
    if (at + 1 < text.size() && text[at] == '.' && isDigit(text[at + 1])) {
        at += 1 + digitsFrom(text, at + 1);
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        // The exponent is tried on its own index, so "12e+" keeps length 2 while "12e+3" takes all
        // 5.
        size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const size_t exponentDigits = digitsFrom(text, exponent);
        if (exponentDigits > 0) at = exponent + exponentDigits;
    }
    // strtod sees only the checked characters, so it reads exactly them.
    const std::string number(text.substr(0, at));
    return {true, std::strtod(number.c_str(), nullptr), at};
}

double decimalValueOf(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return readDecimalNumber(text.substr(at)).value;
}
