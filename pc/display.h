// The display's scan-outs: at each refresh the host gets the picture and
// hands back the keys that have come.
#pragma once

#include <cstdint>

// Refreshes firstRefresh..lastRefresh have passed (the clock calls this).
void ScanOutRefreshes(int64_t firstRefresh, int64_t lastRefresh);
