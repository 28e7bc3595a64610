// Text from outside (a file's bytes, a name typed on the command line) made
// fit for a one-line message on a terminal: no escape sequence, no NUL that
// cuts the message short, and no line that floods the screen.
#pragma once

#include <string>
#include <string_view>

// In single quotes, at most 40 characters of it, every byte outside printable
// ASCII (and the quote and backslash themselves) as \xNN; a longer text is
// followed by its length and "cut short".
std::string QuotedForMessage(std::string_view text);
