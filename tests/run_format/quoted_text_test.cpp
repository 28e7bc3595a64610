// Outside text in a message: nothing of it reaches the terminal but printable
// ASCII, and never more than 40 characters of it.
#include "run_format/quoted_text.h"

#include <gtest/gtest.h>

namespace {

TEST(QuotedText, EscapesEveryByteATerminalWouldActOnAndCutsLongText) {
    const struct {
        std::string text, quoted;
    } cases[] = {
        {"", "''"},
        {"scale 3", "'scale 3'"},
        {"\x1b[2J", "'\\x1b[2J'"},
        {std::string("a\0b\r\n\t", 6), "'a\\x00b\\x0d\\x0a\\x09'"},
        {"it's \\", "'it\\x27s \\x5c'"},
        {"\x7f\xc3\xa9\xff", "'\\x7f\\xc3\\xa9\\xff'"},
        {std::string(40, 'x'), "'" + std::string(40, 'x') + "'"},
        {std::string(41, 'x'), "'" + std::string(40, 'x') + "' (41 bytes, cut short)"},
        {std::string(39, 'x') + "\x1b\x1b", "'" + std::string(39, 'x') + "\\x1b' (41 bytes, cut short)"},
    };
    for (const auto& c : cases) EXPECT_EQ(QuotedForMessage(c.text), c.quoted) << c.quoted;
}

} // namespace
