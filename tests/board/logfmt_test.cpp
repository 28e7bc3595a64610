// The log's lines: a value that is not plain is quoted, so that no text a
// client or a verifier wrote can end a line or forge a key.
#include <gtest/gtest.h>

#include "board/logfmt.h"

namespace {

TEST(Logfmt, AValueThatIsNotPlainIsQuotedAndStaysOnItsLine) {
    const struct {
        std::string value;
        const char* written;
    } cases[] = {
        {"verified", "verified"},
        {"0.812", "0.812"},
        {"", "\"\""},
        {"two words", "\"two words\""},
        {"a=b", "\"a=b\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"back\\slash", "\"back\\\\slash\""},
        {"line\nat=verdict status=verified", "\"line\\nat=verdict status=verified\""},
        {std::string("nul\0tab\t", 8), "\"nul\\u0000tab\\u0009\""},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(LogfmtValue(c.value), c.written);
    }
    EXPECT_EQ(LogfmtLine("verdict").add("run", "3f2a").add("attempts", 2).seconds("seconds", 0.8125).text(),
              "at=verdict run=3f2a attempts=2 seconds=0.812");
}

} // namespace
