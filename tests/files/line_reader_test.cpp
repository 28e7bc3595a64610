// Text read line by line under a bound on the whole: from a plain file or a
// pipe, never held whole, a line too long handed over before its end comes,
// and a pipe without end or without a writer ended at once.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/line_reader.h"
#include "files/odd_paths.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class LineReader : public ScratchFolder {
protected:
    // The lines, and the reader's answer in result.
    std::vector<std::string> linesOf(const std::string& path, size_t whole = 1 << 20, size_t line = 16) {
        std::vector<std::string> lines;
        result = ReadLinesBounded(path, whole, line, [&](std::string_view text) {
            lines.emplace_back(text);
            return true;
        });
        return lines;
    }
    int result = -1;
};

TEST_F(LineReader, HandsOverEveryLineAndALongOneCut) {
    writeBytes("text", "one\n\ntwo\r\n" + std::string(40, 'x') + "\nlast");
    EXPECT_EQ(linesOf("text"), (std::vector<std::string>{"one", "", "two", std::string(17, 'x'), "last"}));
    // A CR alone ends a line too (an old Mac's text), and a CR LF ends one line, not two.
    writeBytes("cr", "one\r\rtwo\r\nthree\rfour");
    EXPECT_EQ(linesOf("cr"), (std::vector<std::string>{"one", "", "two", "three", "four"}));
    EXPECT_EQ(result, 0);
    writeBytes("empty", "");
    EXPECT_EQ(linesOf("empty"), std::vector<std::string>{});
    EXPECT_EQ(result, 0);
}

TEST_F(LineReader, StopsWhereTheCallerSays) {
    writeBytes("text", "a\nb\nc\n");
    std::vector<std::string> seen;
    EXPECT_EQ(ReadLinesBounded("text", 100, 16, [&](std::string_view line) {
                  seen.emplace_back(line);
                  return line != "b";
              }),
              0);
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST_F(LineReader, RefusesDevicesAndFoldersAtOnce) {
    MakeOddPath(OddPath::linkToDevZero, "zero");
    MakeOddPath(OddPath::folder, "folder");
    EXPECT_TRUE(linesOf("zero").empty());
    EXPECT_EQ(result, notAPlainFile);
    EXPECT_TRUE(linesOf("folder").empty());
    EXPECT_EQ(result, EISDIR);
    EXPECT_TRUE(linesOf("missing").empty());
    EXPECT_EQ(result, ENOENT);
}

TEST_F(LineReader, APipeThatNoProgramWritesToEndsAtOnce) {
    MakeOddPath(OddPath::fifo, "fifo");
    EXPECT_TRUE(linesOf("fifo").empty());
    EXPECT_EQ(result, pipeWithoutWriter);
}

// The bound on the whole ends a file past it as it ends a pipe without end
// (`yes | ...`): the lines before it are handed over, none after.
TEST_F(LineReader, StopsAtTheBoundOnTheWhole) {
    writeBytes("long", "12345\n12345\n12345\n");
    EXPECT_EQ(linesOf("long", 12), (std::vector<std::string>{"12345", "12345"}));
    EXPECT_EQ(result, beyondTheLimit);
    writeBytes("exact", "12345\n12345\n");
    EXPECT_EQ(linesOf("exact", 12).size(), 2u);
    EXPECT_EQ(result, 0);

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(ends[0]);
        for (;;)
            if (::write(ends[1], "1 space\n", 8) != 8) ::_exit(0);
    }
    ::close(ends[1]);
    size_t count = 0;
    result = ReadLinesBounded("/dev/fd/" + std::to_string(ends[0]), 8 << 20, 16, [&](std::string_view line) {
        count += line == "1 space";
        return true;
    });
    ::close(ends[0]);
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    EXPECT_EQ(result, beyondTheLimit);
    EXPECT_EQ(count, (8u << 20) / 8);
}

} // namespace
