// What the fuzz targets share: a quiet machine and the last error the
// run-time reported.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/test_machine.h"

namespace fuzz {

// The run-time's error report also goes to standard error; a fuzzer that
// reports every rejected input that way spends its time printing. The
// sanitizers and libFuzzer write through their own handles, so their
// findings still show.
inline void silenceGameReports() {
    if (std::FILE* sink = std::fopen("/dev/null", "w")) stderr = sink;
}

// The message of the last "error MESSAGE" event in the log, or "".
inline std::string lastErrorMessage() {
    const auto lines = LogLinesForTest();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const size_t at = it->find(" error ");
        if (at != std::string::npos) return it->substr(at + 7);
    }
    return "";
}

[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(::stdout, "property broken: %s [%.*s]\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::fflush(::stdout);
    std::abort();
}

} // namespace fuzz
