// The window has no HTTP library yet: it sends nothing to a board.
#include "board_client/board_services.h"

std::unique_ptr<BoardServices> OpenBoardServices() { return nullptr; }
