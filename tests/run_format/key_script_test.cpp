// Key scripts and key names: what a script may say, what it may not, and that
// a recording's lines read back as the very keys and times written.
#include <gtest/gtest.h>

#include "run_format/key_names.h"
#include "run_format/key_script.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace {

// Pins down the script format from both sides: names against key bytes, script text against the
// parsed clock, keys and end, and the writer's lines against what the parser makes of them. Most
// tests hand text straight to ParseKeyScript, which fills a KeyScript or an error that starts with
// the given name and the line number. The last two go through ReadKeyScriptFile, where the kind of
// file matters before its text does. Times are milliseconds in the text and whole nanoseconds in
// memory.
const KeyText up{'\0', 'H'};

TEST(KeyNames, EveryNameAndKeyGoesBothWays) {
    struct Case {
        const char* name;
        KeyText key;
    } cases[] = {
        {"space", " "},          {"enter", "\r"},         {"esc", "\x1b"},
        {"tab", "\t"},           {"backspace", "\b"},     {"up", up},
        {"down", {'\0', 'P'}},   {"left", {'\0', 'K'}},   {"right", {'\0', 'M'}},
        {"home", {'\0', 71}},    {"end", {'\0', 79}},     {"pgup", {'\0', 73}},
        {"pgdn", {'\0', 81}},    {"ins", {'\0', 82}},     {"del", {'\0', 83}},
        {"f1", {'\0', 59}},      {"f10", {'\0', 68}},     {"b", "b"},
        {"B", "B"},              {"~", "~"},              {"#", "#"},
        {"chr:1", "\x01"},       {"chr:200", "\xc8"},     {"ext:0", {'\0', '\0'}},
        {"ext:133", {'\0', '\x85'}},
    };
    // Each row is checked in both directions, so it must hold the one spelling the writer uses;
    // further spellings that only read belong below the loop.
    for (const Case& c : cases) {
        EXPECT_EQ(KeyFromScriptName(c.name), c.key) << c.name;
        EXPECT_EQ(KeyScriptName(c.key), c.name) << c.name;
    }
    // Other spellings of a named or printable key read, but are written by their name.
    EXPECT_EQ(KeyFromScriptName("chr:65"), KeyText("A"));
    EXPECT_EQ(KeyFromScriptName("chr:13"), KeyText("\r"));
    // 72 is the code of 'H', so this gives the same two bytes as up: a zero, then 72.
    EXPECT_EQ(KeyFromScriptName("ext:72"), up);
    // Names are case-sensitive, and a bare name is a single character. The number after chr: runs
    // from 1 to 255, as a zero byte is what begins a two-byte key; ext: does take 0.
    for (const char* bad : {"", "Enter", "ESC", "ab", "chr:0", "chr:256", "chr:", "chr:x",
                            "ext:-1", "f11", "ext:1000"})
        EXPECT_FALSE(KeyFromScriptName(bad)) << bad;
}

TEST(KeyScriptReader, ReadsTimesClockAndSkipsCommentsAndBlanks) {
    KeyScript script;
    std::string error;
    // One text mixes the layouts a reader must bear: leading and trailing blanks, a tab as
    // separator, a CR LF line end and a last line without any.
    ASSERT_TRUE(ParseKeyScript("# a ride\n\n  clock 3600.5\r\n0 enter\n16.666666 up\n"
                               "16.666666 b\n  20\tspace  \n  # 30 esc\n100.0000005 ~",
                               "s", script, error))
        << error;
    EXPECT_EQ(script.clockSeconds, 3600.5);
    // Two keys may share a time and keep their order. A part of a nanosecond is rounded:
    // 100.0000005 ms is 100000000.5 ns and becomes 100000001.
    const std::vector<std::pair<int64_t, KeyText>> expected{
        {0, "\r"}, {16'666'666, up}, {16'666'666, "b"}, {20'000'000, " "}, {100'000'001, "~"}};
    ASSERT_EQ(script.keys.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(script.keys[i].ns, expected[i].first) << i;
        EXPECT_EQ(script.keys[i].key, expected[i].second) << i;
    }
}

TEST(KeyScriptReader, NamesTheFileLineAndFaultOfABadLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"10 enter\n5 esc\n", "keys.txt:2: time 5 goes backwards"},
        {"10 enter\n\n# c\n10 Enter\n", "keys.txt:4: unknown key name 'Enter'"},
        {"-1 esc\n", "keys.txt:1: bad time '-1'"},
        {"1e3 esc\n", "keys.txt:1: bad time '1e3'"},
        {". esc\n", "keys.txt:1: bad time '.'"},
        {"esc\n", "keys.txt:1: bad time 'esc'"},
        {"10\n", "keys.txt:1: a key name is missing"},
        {"10 a b\n", "keys.txt:1: unexpected text after the key name"},
        {"clock\n", "keys.txt:1: a clock line needs one number"},
        {"clock 86400\n", "keys.txt:1: bad clock '86400'"},
        {"clock -1\n", "keys.txt:1: bad clock"},
        {"clock 5\nclock 6\n", "keys.txt:2: a second clock line"},
        {"99999999999999 esc\n", "keys.txt:1: bad time"},
    };
    for (const Case& c : cases) {
        KeyScript script;
        std::string error;
        EXPECT_FALSE(ParseKeyScript(c.text, "keys.txt", script, error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave " << error;
    }
}

TEST(KeyScriptWriter, ItsLinesReadBackExactly) {
    // 0.1 and 86399.99 have no exact binary value, so the equality below holds only if the clock
    // line carries enough digits to give back the same double.
    const double clocks[] = {0, 0.1, 86399.99, 12345.678901234};
    for (double clock : clocks) {
        // The entries must be in rising time order, or the parser refuses the text. Six decimals
        // of a millisecond carry every nanosecond: 1000033333333 ns is written as 1000033.333333.
        const std::string text = KeyScriptClockLine(clock) + KeyScriptEntryLine(0, "\r") +
               KeyScriptEntryLine(16'666'666, up) + KeyScriptEntryLine(1'000'033'333'333, "\x01");
        KeyScript script;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(text, "r", script, error)) << error << "\n" << text;
        EXPECT_EQ(script.clockSeconds, clock);
        ASSERT_EQ(script.keys.size(), 3u);
        EXPECT_EQ(script.keys[1].ns, 16'666'666);
        EXPECT_EQ(KeyText(script.keys[1].key), up);
        EXPECT_EQ(script.keys[2].ns, 1'000'033'333'333);
        EXPECT_EQ(KeyText(script.keys[2].key), "\x01");
    }
    EXPECT_EQ(KeyScriptEntryLine(16'666'666, up), "16.666666 up\n");
}

TEST(KeyScriptReader, EndLineEndsTheScript) {
    KeyScript script;
    std::string error;
    ASSERT_TRUE(ParseKeyScript("clock 1\n300 enter\n# played to the end\nend 16500.25\n\n", "s", script, error)) << error;
    // 16500.25 ms times 1000000. Comments and blank lines may stand around the end line, and the
    // end is kept apart from the keys.
    EXPECT_EQ(script.endNs, 16'500'250'000);
    ASSERT_EQ(script.keys.size(), 1u);
    EXPECT_EQ(KeyScriptEndLine(16'500'250'000), "end 16500.250000\n");
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"end 10\n20 esc\n", "s:2: text after the end line"},
        {"30 esc\nend 20\n", "s:2: end time '20' goes backwards"},
        {"end\n", "s:1: an end line needs one time in milliseconds"},
        {"end soon\n", "s:1: bad end time 'soon' (milliseconds, 0 to 50000000000)"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(ParseKeyScript(b.text, "s", script, error)) << b.text;
        // Here the whole message is compared, not just its start.
        EXPECT_EQ(error, b.error);
    }
}

// A shared replay is outside input: what a message quotes of it is short,
// and no byte of it can reach the terminal as a control sequence.
TEST(KeyScriptReader, QuotesOfABadScriptAreShortAndHarmless) {
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript("10 \x1b]0;owned\x07\n", "s", script, error));
    EXPECT_EQ(error, "s:1: unknown key name '\\x1b]0;owned\\x07'");
    EXPECT_FALSE(ParseKeyScript("10 " + std::string(1000, 'q') + "\n", "s", script, error));
    EXPECT_EQ(error, "s:1: unknown key name '" + std::string(40, 'q') + "' (1000 bytes, cut short)");
    // The long line is a comment, yet it is refused: the limit holds for what a line is, whatever
    // it says.
    EXPECT_FALSE(ParseKeyScript("10 space\n" + std::string(keyScriptLineLimit + 1, '#') + "\n", "s", script, error));
    EXPECT_EQ(error, "s:2: a line longer than 4096 bytes");
}

TEST(KeyScriptFile, AFolderOrAHugeLineIsRefusedWithoutReadingItAll) {
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ReadKeyScriptFile("/", script, error));
    EXPECT_EQ(error, "farrowick: key script '/' is a folder, not a file");
    // A line of 64 MB is refused at its first few kilobytes.
    const std::string path = ::testing::TempDir() + "/farrowick-huge-" + std::to_string(::getpid()) + ".keys";
    {
        std::ofstream out(path, std::ios::binary);
        out << "10 space\n";
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 64; ++i) out << block;
    }
    EXPECT_FALSE(ReadKeyScriptFile(path, script, error));
    // The path stands in front of the line number, so the text is looked for anywhere in the
    // message.
    EXPECT_NE(error.find(":2: a line longer than 4096 bytes"), std::string::npos) << error;
    std::remove(path.c_str());
}

// A pipe is read as a file is, line by line under the bound on the whole; a
// pipe that no program writes to and a device are refused at once.
TEST(KeyScriptFile, APipeWithoutAWriterOrADeviceIsRefusedAtOnce) {
    const std::string fifo = ::testing::TempDir() + "/farrowick-fifo-" + std::to_string(::getpid()) + ".keys";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    KeyScript script;
    std::string error;
    // A plain blocking open of such a pipe would wait for a writer and hang the test, so getting
    // an answer at all is part of what is checked.
    EXPECT_FALSE(ReadKeyScriptFile(fifo, script, error));
    EXPECT_EQ(error, "farrowick: cannot read key script '" + fifo + "': a pipe that no program writes to");
    std::remove(fifo.c_str());
    // This device gives zero bytes without end and never a newline.
    EXPECT_FALSE(ReadKeyScriptFile("/dev/zero", script, error));
    EXPECT_EQ(error, "farrowick: cannot read key script '/dev/zero': not a plain file (a folder, a pipe or a device)");

    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string text = "clock 5\n300 enter\n400 space\n";
    // These 28 bytes fit the pipe's buffer, so the write does not wait for a reader. The writing
    // end is closed before the read, or the reader would never meet the end of the text.
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    // The writer has gone by now but its bytes still wait in the pipe, so this one must not be
    // refused as a pipe that no program writes to.
    EXPECT_TRUE(ReadKeyScriptFile("/dev/fd/" + std::to_string(ends[0]), script, error)) << error;
    ::close(ends[0]);
    EXPECT_EQ(script.clockSeconds, 5);
    EXPECT_EQ(script.keys.size(), 2u);
}

} // namespace
