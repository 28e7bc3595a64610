/*
 * Draws random bytes from the kernel and writes bytes as lower-case hex, two digits each.
 * RandomHex and RandomBelow both draw through Fill, which fills the whole buffer or throws, so
 * neither returns a partly random result. No state is kept between calls.
 */
#include "board/random_text.h"

#include <sys/random.h>

#include <openssl/sha.h>

#include <cstdint>
#include <vector>

#include "board/store.h"

namespace {

std::string Hex(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

void Fill(unsigned char* bytes, size_t size) {
    for (size_t done = 0; done < size;) {
        // getrandom may return fewer bytes than asked for, so each pass asks for the rest.
        const ssize_t n = ::getrandom(bytes + done, size - done, 0);
        if (n <= 0) throw StoreError("the system gives no random numbers");
        done += static_cast<size_t>(n);
    }
}

} // namespace

std::string RandomHex(size_t bytes) {
    std::vector<unsigned char> random(bytes);
    Fill(random.data(), random.size());
    return Hex(random.data(), random.size());
}

uint64_t RandomBelow(uint64_t limit) {
    // Draws above the largest multiple of limit are drawn again.
    const uint64_t top = UINT64_MAX - UINT64_MAX % limit;
    // limit must not be 0, as it divides. For limit 10, top ends in 610 and UINT64_MAX in 615: the
    // last six values are redrawn, leaving each remainder equally likely.
    for (;;) {
        uint64_t value = 0;
        Fill(reinterpret_cast<unsigned char*>(&value), sizeof value);
        if (value < top) return value % limit;
    }
}

std::string Sha256Hex(std::string_view text) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Hex(digest, sizeof digest);
}

bool IsHex(std::string_view text, size_t digits) {
    if (text.size() != digits) return false;
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}
