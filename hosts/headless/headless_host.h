// Headless: no window, no sound, no real time. The machine runs as fast as
// the computer allows, and no key comes but those the program puts in.
#pragma once

#include "host_interface/host.h"

class HeadlessHost : public HostServices {};
