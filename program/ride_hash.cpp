#include "program/ride_hash.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

struct RideHash::State {
    XXH3_state_t xxh;
};

RideHash::RideHash() : state_(std::make_unique<State>()) { Restart(); }

RideHash::~RideHash() = default;

void RideHash::Restart() { XXH3_128bits_reset(&state_->xxh); }

void RideHash::AddTraceLine(std::string_view line) {
    const std::string_view state = RideStateOfTraceLine(line);
    XXH3_128bits_update(&state_->xxh, state.data(), state.size());
    XXH3_128bits_update(&state_->xxh, "\n", 1); // where one frame ends
}

std::string RideHash::Hex() const {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(&state_->xxh));
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    for (const unsigned char byte : canonical.digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xf];
    }
    return hex;
}

// The run, frame and ms columns are numbers and come first; the key follows,
// quoted the CSV way when it holds a comma or a quote ("","" is the comma).
std::string_view RideStateOfTraceLine(std::string_view line) {
    size_t at = 0;
    for (int column = 0; column < 3; ++column) {
        at = line.find(',', at);
        if (at == std::string_view::npos) return {};
        ++at;
    }
    if (at < line.size() && line[at] == '"') {
        for (++at; at < line.size(); ++at) {
            if (line[at] != '"') continue;
            if (at + 1 < line.size() && line[at + 1] == '"') ++at; // a quote inside
            else break;
        }
    }
    at = line.find(',', at);
    return at == std::string_view::npos ? std::string_view() : line.substr(at + 1);
}
