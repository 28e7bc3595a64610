#include "run_format/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::string_view plainAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view urlAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

int valueOf(char c, bool forUrls) {
    const size_t at = (forUrls ? urlAlphabet : plainAlphabet).find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

} // namespace

std::string Base64Text(std::string_view bytes, bool forUrls) {
    const std::string_view alphabet = forUrls ? urlAlphabet : plainAlphabet;
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = 0;
        for (size_t k = 0; k < 3; ++k) group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0U);
        for (size_t k = 0; k < n + 1; ++k) text += alphabet[(group >> (18 - 6 * k)) & 63];
        if (!forUrls) text.append(3 - n, '=');
    }
    return text;
}

std::optional<std::string> Base64Bytes(std::string_view text, bool forUrls) {
    if (!forUrls) {
        if (text.size() % 4 != 0) return std::nullopt;
        size_t padding = 0;
        while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
        text.remove_suffix(padding);
    }
    if (text.size() % 4 == 1) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        const int value = valueOf(c, forUrls);
        if (value < 0) return std::nullopt;
        group = (group << 6 | static_cast<uint32_t>(value)) & 0xffffff;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes += static_cast<char>((group >> bits) & 0xff);
        }
    }
    return bytes;
}
