// Lines for the board's log on standard error, in logfmt (`at=verdict
// run=ID status=refused reason="..."`), one line each, for journald to keep.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A value as logfmt writes it: as it is when it is plain, else in double
// quotes with \" \\ \n and other control characters escaped.
std::string LogfmtValue(std::string_view value);

class LogfmtLine {
public:
    explicit LogfmtLine(std::string_view at) { add("at", at); }
    LogfmtLine& add(std::string_view key, std::string_view value);
    LogfmtLine& add(std::string_view key, int64_t value);
    // Seconds with three decimals.
    LogfmtLine& seconds(std::string_view key, double value);
    const std::string& text() const { return text_; }
    // Writes the line and its newline to standard error in one call.
    void Write() const;

private:
    std::string text_;
};
