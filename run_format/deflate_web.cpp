// The browser's build: packing is lent by the page (hosts/web/host_services.js,
// its CompressionStream and DecompressionStream), which answers only later;
// the program waits for it as it waits for real time. The unpacked bytes are
// counted as they come and the stream is stopped as soon as they pass the
// limit. A program that cannot wait (the clip's, which is handed its runs
// unpacked) packs nothing and says so.
#include "run_format/deflate.h"

#include <algorithm>

extern "C" {
int farrowick_web_can_pack();
int farrowick_web_pack(int pack, const char* from, int size, int limit);
void farrowick_web_take_packed(char* to);
}

namespace {

// The most the page is handed or asked for at once (its sizes are ints).
constexpr size_t largest = size_t{1} << 30;

// What the page made of from: its length, or -1 (damaged), -2 (past limit).
int packed(bool pack, std::string_view from, size_t limit, std::string& bytes) {
    bytes.clear();
    if (from.size() > largest) return -2;
    limit = std::min(limit, largest);
    const int length =
        farrowick_web_pack(pack ? 1 : 0, from.data(), static_cast<int>(from.size()), static_cast<int>(limit));
    if (length < 0) return length;
    bytes.resize(static_cast<size_t>(length));
    farrowick_web_take_packed(bytes.data());
    return length;
}

} // namespace

bool Deflate(std::string_view bytes, std::string& packedBytes) {
    packedBytes.clear();
    // Raw deflate never takes more than a few bytes over its input.
    return farrowick_web_can_pack() != 0 &&
           packed(true, bytes, bytes.size() + bytes.size() / 8 + 1024, packedBytes) >= 0;
}

InflateResult Inflate(std::string_view packedBytes, size_t limit, std::string& bytes) {
    bytes.clear();
    if (farrowick_web_can_pack() == 0) return InflateResult::notInThisBuild;
    const int length = packed(false, packedBytes, limit, bytes);
    return length == -2 ? InflateResult::tooLarge : length < 0 ? InflateResult::damaged : InflateResult::unpacked;
}
