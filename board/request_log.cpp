/*
 * Builds a request's log line from fixed keys and plain numbers, passing each text field through
 * LogfmtValue first.
 */
#include "board/request_log.h"

#include <cstdio>

std::string LogfmtValue(std::string_view value, size_t limit) {
    const bool cut = value.size() > limit;
    // The cut comes before escaping, so limit counts input bytes: 16 control bytes become 64
    // characters, plus the dots and quotes.
    if (cut) value = value.substr(0, limit);
    std::string out;
    bool quote = value.empty() || cut;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
            quote = true;
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Room for four characters and the terminating null: a newline becomes \x0a.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
            quote = true;
        } else {
            if (c == ' ' || c == '=') quote = true;
            out += c;
        }
    }
    if (cut) out += "...";
    return quote ? '"' + out + '"' : out;
}

std::string RequestLogLine(const RequestRecord& r) {
    return "at=request method=" + LogfmtValue(r.method, 16) + " path=" + LogfmtValue(r.path) +
           " status=" + std::to_string(r.status) + " ms=" + std::to_string(r.ms) +
           " client=" + LogfmtValue(r.client, 64) + " bytes=" + std::to_string(r.bytes);
}
