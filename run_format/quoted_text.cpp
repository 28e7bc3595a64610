/*
 * Lets printable ASCII through and writes any other byte as four characters. The limit counts
 * bytes read, not written, so the quoted part can grow to 162 characters: 40 times 4 and two
 * quotes.
 */
#include "run_format/quoted_text.h"

std::string QuotedForMessage(std::string_view text) {
    constexpr size_t shown = 40;
    std::string out = "'";
    for (size_t i = 0; i < text.size() && i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c < 127 && c != '\\' && c != '\'') {
            out += static_cast<char>(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += "'";
    if (text.size() > shown) out += " (" + std::to_string(text.size()) + " bytes, cut short)";
    return out;
}
