// The ride's per-frame trace: lines the game writes for whoever watches the
// machine (--trace FILE). The game writes its header first.
#pragma once

#include <string_view>

bool TraceEnabled();
void TraceLine(std::string_view line);
