// Until the stores answer Healthy() and QueueCounts() themselves.
#pragma once

#include <map>
#include <string>

#include "board/store.h"

inline bool StoreHealthy(Store& store) {
    try {
        store.DaySecret();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

inline std::map<std::string, int64_t> StoreQueueCounts(Store&) { return {}; }
