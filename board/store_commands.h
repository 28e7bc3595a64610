// The one-shot commands of farrowick-board on its store (--backup, --hide,
// --unhide, --ban-name): each acts, says what it did, and exits.
#pragma once

#include <string>

#include "board/board_options.h"

// Whether the options ask for one of them.
bool IsStoreCommand(const BoardOptions& options);

// Runs it on the store at location; the exit status (0 done, 1 failed).
int RunStoreCommand(const BoardOptions& options, const std::string& location);
