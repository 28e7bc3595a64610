// The hosts of a program built without a window (farrowick-verify): no
// window can open and no board is reached, so it links no SDL, X or sound.
#include <iostream>

#include "board_client/board_services.h"
#include "host_interface/window_host.h"

std::unique_ptr<HostServices> OpenWindowHost(const WindowHostOptions&) {
    std::cerr << "farrowick: this program has no window; run it with --headless or --verify\n";
    return nullptr;
}

std::unique_ptr<BoardServices> OpenBoardServices() { return nullptr; }
