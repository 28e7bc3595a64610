#include "board/board_rules.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

std::string DayOf(int64_t unixMs) {
    const std::chrono::sys_days days{std::chrono::floor<std::chrono::days>(std::chrono::milliseconds(unixMs))};
    const std::chrono::year_month_day date{days};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

bool IsDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 4 || i == 7) continue;
        if (text[i] < '0' || text[i] > '9') return false;
        const int digit = text[i] - '0';
        if (i < 4) {
            y = y * 10 + digit;
        } else if (i < 7) {
            m = m * 10 + digit;
        } else {
            d = d * 10 + digit;
        }
    }
    return std::chrono::year_month_day{std::chrono::year(y), std::chrono::month(m), std::chrono::day(d)}.ok();
}

int64_t ClockOfDay(std::string_view day, std::string_view secret) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(day.data()),
         day.size(), digest, &size);
    uint64_t number = 0;
    for (int i = 0; i < 8; ++i) number = number << 8 | digest[i];
    return static_cast<int64_t>(number % 86400);
}

int64_t TimingSlackMs(int64_t lengthMs) { return std::max<int64_t>(2000, lengthMs / 20); }

std::string TimingProblem(int64_t ticketAgeMs, int64_t lengthMs) {
    const int64_t slack = TimingSlackMs(lengthMs);
    const auto seconds = [](int64_t ms) { return std::to_string((ms + 500) / 1000) + " s"; };
    if (ticketAgeMs > lengthMs + slack) return "the ride was paused for " + seconds(ticketAgeMs - lengthMs);
    if (ticketAgeMs < lengthMs - slack) {
        return "the round reached the board " + seconds(lengthMs - ticketAgeMs) + " sooner than it could be ridden";
    }
    return "";
}

std::optional<std::string> BoardName(std::string_view name, std::string& error) {
    // Invalid UTF-8 is refused, not replaced.
    for (int32_t at = 0, size = static_cast<int32_t>(name.size()); at < size;) {
        UChar32 c = 0;
        U8_NEXT(name.data(), at, size, c);
        if (c < 0) {
            error = "the name is not UTF-8";
            return std::nullopt;
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) {
        error = "names cannot be checked on this server";
        return std::nullopt;
    }
    const icu::UnicodeString normal = nfc->normalize(
        icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size()))), status);
    if (U_FAILURE(status)) {
        error = "names cannot be checked on this server";
        return std::nullopt;
    }
    int32_t count = 0;
    for (int32_t i = 0; i < normal.length(); i = normal.moveIndex32(i, 1), ++count) {
        const UChar32 c = normal.char32At(i);
        if (!(u_isalpha(c) || u_isdigit(c) || c == ' ' || c == '-' || c == '_')) {
            error = "a name has only letters, digits, spaces, '-' and '_'";
            return std::nullopt;
        }
    }
    if (count < 1 || count > 24) {
        error = "a name has 1 to 24 characters";
        return std::nullopt;
    }
    if (normal.charAt(0) == ' ' || normal.charAt(normal.length() - 1) == ' ') {
        error = "a name neither starts nor ends with a space";
        return std::nullopt;
    }
    std::string text;
    normal.toUTF8String(text);
    return text;
}
