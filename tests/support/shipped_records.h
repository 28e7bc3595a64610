// The score file the game ships, as the program embeds it: the records of a
// first start.
#pragma once

#include <string>

#include "support/file_bytes.h"

// The bytes of data/bikehigh.sco, read once.
inline const std::string& shippedRecords() {
    static const std::string bytes = readBytes(FARROWICK_SOURCE_DIR "/data/bikehigh.sco");
    return bytes;
}
