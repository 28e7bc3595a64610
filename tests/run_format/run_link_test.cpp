// The one format of a run: today's key scripts read as before, a recording's
// head (version, command line, records) reads back byte for byte, and a
// share link opens with one clear line for each way it can be wrong.
#include <gtest/gtest.h>

#include <string>

#include "run_format/deflate.h"
#include "run_format/base64.h"
#include "run_format/key_script.h"
#include "run_format/run_limits.h"
#include "run_format/run_link.h"

namespace {

TEST(RunFormat, AHeadOfAnyBytesReadsBack) {
    std::string records;
    for (int c = 0; c < 256; ++c) records += static_cast<char>(c);
    records += records; // more than one records line
    const std::string commandLine = "BRIXWOLD \"q\" \\ \x01\xff end ";
    const std::string text = RunHeadLines(4321.5, commandLine, records) + "300.000000 enter\nend 900\n";
    KeyScript run;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(text, "run", run, error)) << error << "\n" << text;
    EXPECT_EQ(run.version, behaviourVersion);
    EXPECT_EQ(run.clockSeconds, 4321.5);
    EXPECT_EQ(run.commandLine, commandLine);
    EXPECT_EQ(run.records, records);
    ASSERT_EQ(run.keys.size(), 1u);
    EXPECT_EQ(RunText(run), text.substr(0, text.size() - 4) + "900.000000\n") << "written as it was read";
    // An empty records file is a records file.
    ASSERT_TRUE(ParseKeyScript(RunHeadLines(0, "", std::string()), "run", run, error)) << error;
    EXPECT_EQ(run.records, "");
}

TEST(RunFormat, TodaysScriptsReadAsBeforeAndEditorsLineEndsToo) {
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"LF", "clock 1000\n300 enter\nend 2500\n"},
        {"CR LF", "clock 1000\r\n300 enter\r\nend 2500\r\n"},
        {"CR alone", "clock 1000\r300 enter\rend 2500\r"},
        {"a UTF-8 byte order mark", "\xef\xbb\xbf"
                                    "clock 1000\n300 enter\nend 2500\n"},
    };
    for (const Case& c : cases) {
        KeyScript run;
        std::string error;
        ASSERT_TRUE(ParseKeyScript(c.text, "run", run, error)) << c.what << ": " << error;
        EXPECT_EQ(run.version, 1) << c.what;
        EXPECT_EQ(run.clockSeconds, 1000) << c.what;
        ASSERT_EQ(run.keys.size(), 1u) << c.what;
        EXPECT_EQ(run.endNs, 2'500'000'000) << c.what;
        EXPECT_FALSE(run.records || run.commandLine) << c.what;
    }
    // The byte order mark only in front, where editors write it.
    KeyScript run;
    std::string error;
    EXPECT_FALSE(ParseKeyScript("300 enter\n\xef\xbb\xbf"
                                "400 enter\n",
                                "s", run, error));
}

TEST(RunFormat, BadHeadLinesAreNamed) {
    const std::pair<const char*, const char*> cases[] = {
        {"version 2\n300 enter\n", "s:1: the run was recorded by behaviour version 2; this game plays version 1"},
        {"version x\n", "s:1: bad version 'x'"},
        {"version 1\nversion 1\n", "s:2: a second version line"},
        {"args BRIX\n", "s:1: an args line needs one quoted text"},
        {"args \"a\\q\"\n", "s:1: an args line needs one quoted text"},
        {"args \"a\"\nclock 5\nargs \"b\"\n", "s:3: a second args line"},
        {"records !!!!\n", "s:1: records that are not base64"},
        {"records QQ==\n# parted\nclock 5\nrecords QQ==\n", "s:4: a second records part"},
        // The head says how the run starts: after its first key or its end it
        // would change a run already under way.
        {"clock 5\n300 enter\nclock 6\n", "s:3: a clock line after the first key line (line 2)"},
        {"# c\n300 enter\n400 b\nversion 1\n", "s:4: a version line after the first key line (line 2)"},
        {"300 enter\nargs \"BRIXWOLD\"\n", "s:2: an args line after the first key line (line 1)"},
        {"records QQ==\n300 enter\nrecords QQ==\n", "s:3: a records line after the first key line (line 2)"},
        {"end 500\nclock 5\n", "s:2: a clock line after the end line"},
        {"300 enter\nend 500\nrecords QQ==\n", "s:3: a records line after the end line"},
    };
    for (const auto& [text, message] : cases) {
        KeyScript run;
        std::string error;
        EXPECT_FALSE(ParseKeyScript(text, "s", run, error)) << text;
        EXPECT_EQ(error.substr(0, std::string(message).size()), message) << text;
    }
}

// A long command line of bytes that are each written as four (one of the
// game's own tests hands it 100 000) is recorded in parts, each within a
// script's line limit, that read back as the one command line.
TEST(RunFormat, ALongCommandLineIsRecordedInPartsThatReadBack) {
    KeyScript run;
    run.commandLine = std::string(100'000, '\xff') + "\"\\";
    const std::string text = RunText(run);
    KeyScript again;
    std::string error;
    ASSERT_TRUE(ParseKeyScript(text, "again", again, error)) << error;
    EXPECT_EQ(again.commandLine, run.commandLine);
    KeyScript joined;
    ASSERT_TRUE(ParseKeyScript("args \"MAS\"\n# a comment between\nargs \"TER 3\"\n", "s", joined, error)) << error;
    EXPECT_EQ(joined.commandLine, "MASTER 3");
}

// A script of four million keys is held in 16 bytes a key, not in a string each.
TEST(RunFormat, AKeyIsHeldInSixteenBytes) { EXPECT_LE(sizeof(ScheduledKey), 16u); }

std::string linkOf(const std::string& bytes) {
    std::string packed;
    EXPECT_TRUE(Deflate(bytes, packed));
    return "https://example.org/farrowick/#run=" + Base64Text(packed, true);
}

TEST(RunLink, CarriesTheWholeRun) {
    const std::string text =
        RunHeadLines(1000, "4", std::string("rec\r\n\xe9")) + "300.000000 enter\nend 2500.000000\n";
    std::string fragment, error;
    ASSERT_TRUE(RunLinkFragment(text, fragment, error)) << error;
    EXPECT_EQ(fragment.rfind("#run=", 0), 0u);
    EXPECT_EQ(fragment.find_first_of("+/=", 5), std::string::npos) << "base64url without padding";
    for (const std::string& link : {fragment, "https://example.org/play/" + fragment, fragment.substr(1)}) {
        if (!IsRunLink(link)) continue; // "run=..." alone could be a file's name
        KeyScript run;
        ASSERT_TRUE(ParseRunLink(link, run, error)) << error;
        EXPECT_EQ(RunText(run), text);
    }
}

TEST(RunLink, ThePagesFirstLinksStillOpen) {
    // As the page made them: a JSON object, keys as steps of nanoseconds, records in latin-1.
    const std::string json = "{\"v\":1,\"args\":[\"BRIXWOLD\"],\"records\":\"40\\r\\n\\u00e9\\r\\n\","
                             "\"steps\":\"clock 1000\\n300000000 enter\\n1200000000 space\\nend 2500\"}";
    KeyScript run;
    std::string error;
    ASSERT_TRUE(ParseRunLink(linkOf(json), run, error)) << error;
    EXPECT_EQ(run.commandLine, "BRIXWOLD");
    EXPECT_EQ(run.records, "40\r\n\xe9\r\n");
    EXPECT_EQ(run.clockSeconds, 1000);
    ASSERT_EQ(run.keys.size(), 2u);
    EXPECT_EQ(run.keys[1].ns, 1'500'000'000);
    EXPECT_EQ(run.endNs, 2'500'000'000);
    // And with its keys as they were, and no records.
    ASSERT_TRUE(ParseRunLink(linkOf("{\"v\":1,\"args\":[],\"records\":null,\"keys\":\"300 enter\\n\"}"), run, error))
        << error;
    EXPECT_FALSE(run.records);
    EXPECT_EQ(run.keys.size(), 1u);
}

// The page's first links add their steps up (each at most 15 digits of
// nanoseconds): a sum past the latest end a run can have, or one that would
// overflow on the way, is refused naming its line; up to that end, it is taken.
TEST(RunLink, StepsThatGoPastTheLatestEndAreRefused) {
    const auto stepsLink = [](const std::string& step, int count, const std::string& last) {
        std::string steps;
        for (int i = 0; i < count; ++i) steps += step + " space\\n";
        return linkOf("{\"v\":1,\"args\":[],\"steps\":\"" + steps + last + "\"}");
    };
    const std::string half = "500000000000000"; // a hundred of them end at the latest end
    const std::pair<std::string, std::string> cases[] = {
        {stepsLink(half, 100, "1 b"), ":101: a step that takes the run past 50000000000 milliseconds"},
        {stepsLink("999999999999999", 10'000, ""), ":51: a step that takes the run past"},
    };
    for (const auto& [link, message] : cases) {
        KeyScript run;
        std::string error;
        EXPECT_FALSE(ParseRunLink(link, run, error));
        EXPECT_EQ(error.rfind("farrowick: the run link's keys" + message, 0), 0u) << error;
    }
    KeyScript run;
    std::string error;
    ASSERT_TRUE(ParseRunLink(stepsLink(half, 100, "0 b"), run, error)) << error;
    EXPECT_EQ(run.keys.back().ns, runLatestEndNs);
}

// A link that lost its end, as a chat program may cut one.
std::string cutShort(std::string link) {
    link.resize(link.size() - 4);
    if ((link.size() - link.find("#run=") - 5) % 4 == 1) link.pop_back();
    return link;
}

TEST(RunLink, AWrongLinkSaysWhy) {
    const std::pair<std::string, std::string> cases[] = {
        {"#run=abc$def", "farrowick: the run link is damaged: it holds characters a run has not"},
        {"#run=", "farrowick: the run link is damaged: it holds characters a run has not"},
        {"#run=AAAAAAAA", "farrowick: the run link is damaged: its run cannot be unpacked"},
        {cutShort(linkOf(std::string(2000, 'x') + "300 enter\n")),
         "farrowick: the run link is damaged: its run cannot be unpacked"},
        {"#run=" + std::string(runLinkLongest + 1, 'A'), "farrowick: the run link is too long: 65537 characters"},
        {linkOf(std::string(runLinkLargest + 1, '\n')), "farrowick: the run link unpacks to more than 1 MB"},
        {linkOf("\x7f"
                "ELF binary"),
         "farrowick: the run link is not a run of this game"},
        {linkOf("{\"v\":2,\"args\":[],\"keys\":\"\"}"), "farrowick: the run link is not a run of this game"},
        {linkOf("{1,2]"), "farrowick: the run link is not a run of this game"},
        {linkOf("version 2\n"), "farrowick: the run link:1: the run was recorded by behaviour version 2; "
                                "this game plays version 1"},
    };
    for (const auto& [link, message] : cases) {
        KeyScript run;
        std::string error;
        EXPECT_FALSE(ParseRunLink(link, run, error)) << link.substr(0, 80);
        EXPECT_EQ(error.substr(0, message.size()), message) << link.substr(0, 80);
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

} // namespace
