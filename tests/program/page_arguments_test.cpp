// The page's command line, made by the program from the page's address: the
// query's words become the program's options, a shared run's fragment
// replays it in place of the page's keys, clock and words, and every run is
// recorded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "program/options.h"
#include "program/page_arguments.h"
#include "program/page_calls.h"

namespace {

using Args = std::vector<std::string>;

TEST(PageOptions, TheAddressWordsBecomeTheProgramsOptions) {
    const PageOptions none = PageOptionsOf("");
    EXPECT_EQ(none.args, (Args{"--dir", "/records"}));
    EXPECT_TRUE(none.outputs.empty());
    EXPECT_FALSE(none.keysAddress);
    EXPECT_FALSE(none.muted);

    const PageOptions all =
        PageOptionsOf("?clock=1000&until=9000&keys=golden/run.keys&record&log&trace&shot=1500&shot=5000&mute");
    EXPECT_EQ(all.args,
              (Args{"--dir", "/records", "--clock", "1000", "--until", "9000", "--keys", "/input/keys.txt", "--record",
                    "/output/record.keys", "--log", "/output/events.log", "--trace", "/output/trace.csv", "--shot",
                    "1500:/output/shot-1500.png", "--shot", "5000:/output/shot-5000.png"}));
    EXPECT_EQ(all.outputs, (Args{"record.keys", "events.log", "trace.csv", "shot-1500.png", "shot-5000.png"}));
    EXPECT_EQ(all.keysAddress, "golden/run.keys");
    EXPECT_TRUE(all.muted);
    Options parsed;
    std::string error;
    EXPECT_TRUE(ParseOptions(all.args, parsed, error)) << error;
}

// As the browser reads a query: the first of a name counts (but for
// ?shot=), "+" and %20 are blanks, a lone "%" is itself; the game's words
// go after "--" however they are spaced, and a value is the program's to judge.
TEST(PageOptions, AQueryIsReadAsTheBrowserReadsIt) {
    const std::pair<const char*, Args> cases[] = {
        {"args=%20--sim%20%2099999%20", {"--dir", "/records", "--", "--sim", "99999"}},
        {"args=BRIX+WOLD&args=NOT", {"--dir", "/records", "--", "BRIX", "WOLD"}},
        {"clock=5&clock=6", {"--dir", "/records", "--clock", "5"}},
        {"until=-1", {"--dir", "/records", "--until", "-1"}},
        {"%63lock=100%", {"--dir", "/records", "--clock", "100%"}},
        {"&&unknown=1&&", {"--dir", "/records"}},
    };
    for (const auto& [query, args] : cases) EXPECT_EQ(PageOptionsOf(query).args, args) << query;
    EXPECT_EQ(PageOptionsOf("keys=a%26b%3Dc").keysAddress, "a&b=c");
}

TEST(PageRun, EveryRunIsRecordedIntoThePagesFileOrTheOneAskedFor) {
    const PageRun own = PageRunOf({"--dir", "/records", "--", "--record", "x"}, "");
    EXPECT_EQ(own.args, (Args{"--dir", "/records", "--record", "/share/run.keys", "--", "--record", "x"}))
        << "a game word is no option";
    EXPECT_EQ(own.runOutFile, "/share/run.keys");
    EXPECT_FALSE(own.sharedRun);
    for (const Args& asked : {Args{"--dir", "/records", "--record", "/output/record.keys"},
                              Args{"--record=/output/record.keys", "--dir", "/records"}}) {
        const PageRun run = PageRunOf(asked, "#help");
        EXPECT_EQ(run.args, asked);
        EXPECT_EQ(run.runOutFile, "/output/record.keys");
    }
}

TEST(PageRun, ASharedRunReplaysItsLinkInPlaceOfThePagesKeysClockAndWords) {
    const Args page = {"--dir",           "/records", "--clock", "5",  "--keys",
                       "/input/keys.txt", "--until",  "9000",    "--", "--arcade"};
    const PageRun shared = PageRunOf(page, "#run=abc");
    EXPECT_EQ(shared.sharedRun, "#run=abc");
    EXPECT_EQ(shared.args,
              (Args{"--dir", "/records", "--until", "9000", "--keys", "#run=abc", "--record", "/share/run.keys"}));
    EXPECT_EQ(PageRunOf({"--clock=5", "--dir", "/records"}, "#run=x").args,
              (Args{"--dir", "/records", "--keys", "#run=x", "--record", "/share/run.keys"}));
    // Only a fragment that begins so shares a run.
    EXPECT_FALSE(PageRunOf(page, "#x#run=abc").sharedRun);
    EXPECT_FALSE(PageRunOf(page, "run=abc").sharedRun);
}

TEST(PageRun, AnOptionIsSetAmongTheProgramsOwnAndAValueIsNoOption) {
    EXPECT_EQ(WithOption({"--dir", "/records", "--clock", "5", "--", "--clock", "7"}, "--clock", "99"),
              (Args{"--dir", "/records", "--clock", "99", "--", "--clock", "7"}));
    EXPECT_EQ(WithOption({"--clock=5", "--mute", "--clock", "6"}, "--clock", std::nullopt), (Args{"--mute"}));
    // The value of --dir that reads like an option is the folder's name.
    EXPECT_EQ(WithOption({"--dir", "--clock", "--clock", "1"}, "--clock", "2"),
              (Args{"--dir", "--clock", "--clock", "2"}));
}

// The page reads these answers by their names (site/options.js, share.js, page.js).
TEST(PageCalls, AnswerInTheJsonThePageReads) {
    using nlohmann::json;
    const json options = json::parse(farrowick_page_options("?keys=a%20b&mute&record"));
    EXPECT_EQ(options["args"],
              json({"--dir", "/records", "--keys", "/input/keys.txt", "--record", "/output/record.keys"}));
    EXPECT_EQ(options["outputs"], json({"record.keys"}));
    EXPECT_EQ(options["keys"], "a b");
    EXPECT_EQ(options["muted"], true);
    EXPECT_EQ(options["keysFile"], "/input/keys.txt");
    EXPECT_EQ(options["outputFolder"], "/output");
    EXPECT_EQ(options["recordsFolder"], "/records");
    EXPECT_TRUE(json::parse(farrowick_page_options(""))["keys"].is_null());

    const json shared = json::parse(farrowick_page_run(R"(["--dir","/records","--clock","5"])", "#run=abc"));
    EXPECT_EQ(shared["args"], json({"--dir", "/records", "--keys", "#run=abc", "--record", "/share/run.keys"}));
    EXPECT_EQ(shared["recording"], "/share/run.keys");
    EXPECT_EQ(shared["shared"], "#run=abc");
    EXPECT_TRUE(json::parse(farrowick_page_run("not json", ""))["shared"].is_null());

    EXPECT_EQ(WithOption({"--clock", "5", "--mute"}, "--clock", "7"), (std::vector<std::string>{"--mute", "--clock", "7"}));
    EXPECT_EQ(WithOption({"--clock", "5"}, "--clock", std::nullopt), std::vector<std::string>{});
}

// The clip's worker asks where a run ends, as its replay will end.
TEST(PageCalls, ARunsEndIsReadFromItsFile) {
    const std::string path = ::testing::TempDir() + "/farrowick-end-" + std::to_string(::getpid()) + ".keys";
    const std::pair<const char*, double> cases[] = {
        {"clock 1000\n300 enter\nend 3000.5\n", 3000.5}, {"300 enter\n", -1}, {"300 Enter\nend 10\n", -1}};
    for (const auto& [text, endMs] : cases) {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
        EXPECT_EQ(farrowick_run_end_ms(path.c_str()), endMs) << text;
    }
    std::remove(path.c_str());
    EXPECT_EQ(farrowick_run_end_ms(path.c_str()), -1) << "no file";
}

} // namespace
