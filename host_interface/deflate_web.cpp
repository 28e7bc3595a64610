// The browser's build: packing is the page's (its CompressionStream), not
// yet handed to the program.
#include "host_interface/deflate.h"

bool Deflate(std::string_view /*bytes*/, std::string& packed) {
    packed.clear();
    return false;
}

InflateResult Inflate(std::string_view /*packed*/, size_t /*limit*/, std::string& bytes) {
    bytes.clear();
    return InflateResult::notInThisBuild;
}
