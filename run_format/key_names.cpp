// The names of keys in key scripts, logs and recordings.
#include "run_format/key_names.h"

#include <array>
#include <charconv>

namespace {

struct NamedKey {
    std::string_view name;
    bool extended;
    unsigned char code; // the character, or the scan code of an extended key
};

constexpr std::array<NamedKey, 25> namedKeys{{
    {"space", false, 32}, {"enter", false, 13}, {"esc", false, 27},  {"tab", false, 9},
    {"backspace", false, 8}, {"up", true, 72},  {"down", true, 80},  {"left", true, 75},
    {"right", true, 77},  {"home", true, 71},   {"end", true, 79},   {"pgup", true, 73},
    {"pgdn", true, 81},   {"ins", true, 82},    {"del", true, 83},   {"f1", true, 59},
    {"f2", true, 60},     {"f3", true, 61},     {"f4", true, 62},    {"f5", true, 63},
    {"f6", true, 64},     {"f7", true, 65},     {"f8", true, 66},    {"f9", true, 67},
    {"f10", true, 68},
}};

KeyText make(bool extended, unsigned char code) {
    return extended ? KeyText{'\0', static_cast<char>(code)} : KeyText(1, static_cast<char>(code));
}

// "N" from 0 to 255, digits only.
std::optional<unsigned char> byteNumber(std::string_view digits) {
    if (digits.empty() || digits.size() > 3) return std::nullopt;
    unsigned value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value > 255)
        return std::nullopt;
    return static_cast<unsigned char>(value);
}

} // namespace

std::string KeyScriptName(const KeyText& key) {
    const bool extended = key.size() == 2 && key[0] == '\0';
    if (!extended && key.size() != 1) return {};
    const auto code = static_cast<unsigned char>(key.back());
    for (const NamedKey& k : namedKeys)
        if (k.extended == extended && k.code == code) return std::string(k.name);
    if (!extended && code > 32 && code < 127) return key;
    return (extended ? "ext:" : "chr:") + std::to_string(code);
}

std::optional<KeyText> KeyFromScriptName(std::string_view name) {
    for (const NamedKey& k : namedKeys)
        if (k.name == name) return make(k.extended, k.code);
    if (name.size() == 1 && name[0] > 32 && name[0] < 127) return KeyText(name);
    const bool chr = name.rfind("chr:", 0) == 0;
    const bool ext = name.rfind("ext:", 0) == 0;
    if (!chr && !ext) return std::nullopt;
    auto code = byteNumber(name.substr(4));
    // Character 0 alone is how an extended key begins, never an ordinary key.
    if (!code || (chr && *code == 0)) return std::nullopt;
    return make(ext, *code);
}
