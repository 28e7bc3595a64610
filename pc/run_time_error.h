// The run-time's error report: the message and the place (the procedure where
// it happened), and after a DOS file operation that failed the file's whole
// path ("file /home/.../bikehigh.sco"), on the screen and on standard error,
// "Hit any key to return to system", one key, then the end of the program
// with status 1.
#pragma once

#include <string_view>

[[noreturn]] void RunTimeError(std::string_view message, std::string_view place);

// The same report for a failure of the machine under the program (a C++
// exception: out of memory, say), which its error event tells apart.
[[noreturn]] void MachineFailure(std::string_view message);
