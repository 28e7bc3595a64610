// The program's options and the game's command line.
#include <gtest/gtest.h>

#include "program/options.h"

namespace {

Options parse(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    EXPECT_TRUE(ParseOptions(args, o, error)) << error;
    return o;
}

TEST(Options, EveryOptionSetsItsField) {
    const Options o = parse({"--headless", "--keys", "k.txt", "--record=r.txt", "--clock",
                             "3600.25", "--shot", "1000:a.png", "--shot=2.5:dir/b:c.png",
                             "--until", "2000", "--log", "l.txt", "--trace", "t.csv", "--dir",
                             "d", "--fullscreen", "--scale", "3", "--mute", "--integer-scale"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keysFile, "k.txt");
    EXPECT_EQ(o.recordFile, "r.txt");
    EXPECT_EQ(o.clockSeconds, 3600.25);
    ASSERT_EQ(o.shots.size(), 2u);
    EXPECT_EQ(o.shots[0].ms, 1000);
    EXPECT_EQ(o.shots[0].path, "a.png");
    EXPECT_EQ(o.shots[1].ms, 2.5);
    EXPECT_EQ(o.shots[1].path, "dir/b:c.png");
    EXPECT_EQ(o.untilMs, 2000);
    EXPECT_EQ(o.logFile, "l.txt");
    EXPECT_EQ(o.traceFile, "t.csv");
    EXPECT_EQ(o.dir, "d");
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.integerScale);
    EXPECT_FALSE(o.help);
    EXPECT_TRUE(parse({"--help"}).help);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_FALSE(parse({}).headless);
    EXPECT_FALSE(parse({}).untilMs);
}

TEST(Options, TheRestIsTheCommandLineAsDosHandsItOver) {
    struct Case {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{}, ""},
        {{"3"}, "3"},
        {{"brixwold", "--headless", "x1"}, "BRIXWOLD X1"},
        {{"", "2"}, "2"},
        {{"  2.5  "}, "2.5  "},
        {{"--headless", "--", "--until", "-x", "Äb"}, "--UNTIL -X ÄB"},
        {{"-5", "--mute"}, "-5"},
        {{"--", "--"}, "--"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.args).commandLine, c.line);
    EXPECT_EQ(DosCommandLine("  ab  "), "AB  ");
}

TEST(Options, UnknownOptionsAndBadValuesNameTheOptionAndHelp) {
    const std::vector<std::vector<std::string>> cases = {
        {"--wat"},          {"--headless=1"},    {"--keys"},           {"--keys", ""},
        {"--clock", "-1"},  {"--clock", "86400"}, {"--clock", "noon"}, {"--clock", "inf"},
        {"--until", "-5"},  {"--until", "nan"},  {"--until", "+5"},    {"--shot", "1000"},
        {"--shot", "x:a"},  {"--shot", "5:"},    {"--shot", "-1:a"},   {"--scale", "0"},
        {"--scale", "2.5"}, {"--scale", "17"},   {"--log="},          {"--dir"},
    };
    for (const auto& args : cases) {
        Options o;
        std::string error;
        EXPECT_FALSE(ParseOptions(args, o, error)) << args[0];
        const std::string name = args[0].substr(0, args[0].find('='));
        EXPECT_NE(error.find("'" + name), std::string::npos) << error;
        EXPECT_NE(error.find("--help"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(Options, HelpListsEveryOption) {
    const std::string usage = UsageText();
    for (const char* option : {"--help", "--version", "--headless", "--keys FILE",
                               "--record FILE", "--clock SECONDS", "--shot MS:FILE", "--until MS",
                               "--log FILE", "--trace FILE", "--dir DIR", "--fullscreen",
                               "--scale N", "--mute", "--integer-scale"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

} // namespace
