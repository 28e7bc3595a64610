// The log line of a request on standard error, in logfmt, for journald to
// keep: at=request method=GET path=/api/board status=200 ms=3 client=1.2.3.4 bytes=512
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct RequestRecord {
    std::string method;
    std::string path; // without its query, which may carry what a log should not keep
    int status = 0;
    int64_t ms = 0;
    std::string client;
    uint64_t bytes = 0; // of the answer's body
};

// A value as logfmt writes it: bare when it can be, else quoted, with
// quotes, backslashes and every byte outside printable ASCII escaped, so
// that no value can end its line or forge another field. At most limit
// bytes of it are kept.
std::string LogfmtValue(std::string_view value, size_t limit = 256);

// The line, without its newline.
std::string RequestLogLine(const RequestRecord& record);
