#include "board/logfmt.h"

#include <cstdio>

std::string LogfmtValue(std::string_view value) {
    bool plain = !value.empty();
    for (const char c : value) {
        if (c == ' ' || c == '"' || c == '=' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            plain = false;
        }
    }
    if (plain) return std::string(value);
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            quoted += escaped;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

LogfmtLine& LogfmtLine::add(std::string_view key, std::string_view value) {
    if (!text_.empty()) text_ += ' ';
    text_.append(key);
    text_ += '=';
    text_ += LogfmtValue(value);
    return *this;
}

LogfmtLine& LogfmtLine::add(std::string_view key, int64_t value) { return add(key, std::to_string(value)); }

LogfmtLine& LogfmtLine::seconds(std::string_view key, double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return add(key, text);
}

void LogfmtLine::Write() const {
    const std::string line = text_ + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}
