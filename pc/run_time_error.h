// The run-time's error report: the message and the place (the procedure where
// it happened) on the screen and on standard error, "Hit any key to return to
// system", one key, then the end of the program with status 1.
#pragma once

#include <string_view>

[[noreturn]] void RunTimeError(std::string_view message, std::string_view place);
