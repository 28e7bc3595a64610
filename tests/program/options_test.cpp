// The program's options and the game's command line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "kit/kit.h"
#include "pc/clock.h"
#include "pc/timer.h"
#include "run_format/key_script.h"
#include "program/options.h"
#include "program/time_limits.h"
#include "support/test_machine.h"

namespace {

// An EXPECT and not an ASSERT, since ASSERT returns nothing and so cannot stand in a function that
// returns a value. After a refusal the test is marked failed but goes on with whatever o holds by
// then.
Options parse(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    EXPECT_TRUE(ParseOptions(args, o, error)) << error;
    return o;
}

// Values are given in both forms, as the next word and after "=", so that neither way of reading
// them can break unseen.
TEST(Options, EveryOptionSetsItsField) {
    const Options o = parse({"--headless", "--keys", "k.txt", "--record=r.txt", "--clock",
                             "3600.25", "--shot", "1000:a.png", "--shot=2.5:dir/b:c.png",
                             "--until", "2000", "--log", "l.txt", "--trace", "t.csv", "--dir",
                             "d", "--fullscreen", "--scale", "3", "--mute", "--integer-scale"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keysFile, "k.txt");
    EXPECT_EQ(o.runOutFile, "r.txt");
    EXPECT_EQ(o.clockSeconds, 3600.25);
    ASSERT_EQ(o.shots.size(), 2u);
    EXPECT_EQ(o.shots[0].ms, 1000);
    EXPECT_EQ(o.shots[0].path, "a.png");
    // The first colon ends the time and later ones belong to the path: "2.5:dir/b:c.png" is 2.5
    // and "dir/b:c.png". A split at the last colon would leave "2.5:dir/b" as the time.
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

// Words that are no options are joined by single spaces with a to z made capitals. Blanks in front
// go, those at the end stay: "  2.5  " becomes "2.5  ". The first "--" ends the options, so a
// second one is a word of the game's, and so is "--until" after it.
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

// The short words every program answers are taken exactly; a word that only
// looks like them (a frame delay of -2, a capital -H) stays the game's.
TEST(Options, ExactlyTheShortWordsOfUsageAndVersionAreTheProgramsOwn) {
    struct Case {
        std::vector<std::string> args;
        bool help, version;
        const char* line;
    } cases[] = {
        {{"-h"}, true, false, ""},
        {{"-?"}, true, false, ""},
        {{"-v"}, false, true, ""},
        {{"-V"}, false, true, ""},
        {{"2", "-h"}, true, false, "2"},
        {{"-H"}, false, false, "-H"},
        {{"-2"}, false, false, "-2"},
        {{"-help"}, false, false, "-HELP"},
        {{"-hv"}, false, false, "-HV"},
        {{"--", "-h", "-v"}, false, false, "-H -V"},
    };
    for (const Case& c : cases) {
        const Options o = parse(c.args);
        // The last word labels a failure; each case has at least one, as back() needs.
        EXPECT_EQ(o.help, c.help) << c.args.back();
        EXPECT_EQ(o.version, c.version) << c.args.back();
        EXPECT_EQ(o.commandLine, c.line) << c.args.back();
    }
}

TEST(Options, UnknownOptionsAndBadValuesNameTheOptionAndHelp) {
    // The bounds are tried from outside: 86400 is the first clock value past the day, while
    // 86399.999999 is taken further down. A sign in front, "inf" and "nan" are refused too, though
    // common number parsers read them.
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
        // Without "=" find gives npos and substr keeps the whole word; "--headless=1" is cut to
        // "--headless".
        const std::string name = args[0].substr(0, args[0].find('='));
        // Only the opening quote is looked for, so the message may quote the bare name or the name
        // with its value.
        EXPECT_NE(error.find("'" + name), std::string::npos) << error;
        EXPECT_NE(error.find("--help"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(Options, HelpListsEveryOption) {
    // The list below is kept by hand: a new option is checked only once it is added there.
    const std::string usage = UsageText();
    for (const char* option : {"-h, -?, --help", "-v, -V, --version", "--headless", "--keys FILE",
                               "--record FILE", "--clock SECONDS", "--shot MS:FILE", "--until MS",
                               "--log FILE", "--trace FILE", "--dir DIR", "--fullscreen",
                               "--scale N", "--mute", "--integer-scale", "--link FILE", "--site URL",
                               "--verify RUN"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The times a run may be asked for end where the clock's arithmetic still
// holds with room to spare: --until, --shot and a key script's times alike.
TEST(OptionLimits, TimesUpToTheLatestEndAreTakenAndNoLater) {
    // Pins the limit itself, because the messages expected below spell the number out.
    const std::string latest = std::to_string(latestEndMs);
    EXPECT_EQ(latest, "50000000000");
    EXPECT_EQ(parse({"--until", latest}).untilMs, 5e10);
    EXPECT_EQ(parse({"--until", "0"}).untilMs, 0);
    EXPECT_EQ(parse({"--shot", latest + ":far.png"}).shots.at(0).ms, 5e10);
    EXPECT_EQ(parse({"--clock", "86399.999999"}).clockSeconds, 86399.999999);
    // -0 equals 0, so a plain comparison would pass either way; only the sign bit tells them
    // apart.
    EXPECT_FALSE(std::signbit(*parse({"--clock", "-0"}).clockSeconds)) << "a recording would write 'clock -0'";
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--until", "50000000000.001"},
                                               {"--until", "200000000000"},
                                               {"--until", "1e300"},
                                               {"--shot", "200000000000:a.png"},
                                               {"--shot", "50000000000.5:a.png"}}) {
        Options o;
        std::string error;
        EXPECT_FALSE(ParseOptions(args, o, error)) << args[1];
        EXPECT_NE(error.find("0 to 50000000000"), std::string::npos) << error;
    }
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ParseKeyScript(latest + " esc\nend " + latest + "\n", "s", script, error)) << error;
    // A key and the end may both fall on the limit itself: 50000000000 ms is 5e16 ns, well within
    // 64 bits.
    EXPECT_EQ(script.endNs, latestEndNs);
    // The first text is one nanosecond too late. Doubles near 5e10 lie about 0.0000076 apart, so
    // one holding this time would round to the limit and let it through; the script's times need
    // exact whole nanoseconds.
    for (const std::string& text : {latest + ".000001 esc\n", std::string("end 50000000001\n"),
                                    std::string("9999999999999 esc\n")}) {
        EXPECT_FALSE(ParseKeyScript(text, "s", script, error)) << text;
        EXPECT_NE(error.find("(milliseconds, 0 to 50000000000)"), std::string::npos) << error;
    }
}

// The machine at the latest end with the longest step past it, a frame
// delay of 32767 refreshes: the timer, the display's count, the time of day
// and the times written of the end all come out right (and UBSan finds no
// overflow on the way).
TEST(OptionLimits, TheMachineRunsToTheLatestEndWithTheLongestDelay) {
    ResetMachineForTest();
    SetTimeOfDayForTest(86399.99);
    SetUntilForTest(static_cast<double>(latestEndMs));
    const int status = RunUntilEndForTest([] {
        // Jumps to one second before the end. The next wait of 32767 refreshes, about 546 seconds
        // at 60 a second, then starts inside the run and ends far past it.
        AdvanceClock(latestEndNs - 1'000'000'000);
        (void)TimerTicks();
        (void)TimeOfDaySeconds();
        // The loop has no way out of its own: only the end set above stops it, during or after a
        // wait.
        for (;;) WaitRetrace(32767);
    });
    EXPECT_EQ(status, 0) << "the end of the run ends it";
    const int64_t now = NowNs();
    EXPECT_GE(now, latestEndNs);
    // One refresh more than the wait is allowed, as the wait need not start on a refresh.
    EXPECT_LE(now, latestEndNs + RefreshNs(32768));
    // ceil-style divisions worked out in parts too small to overflow
    const int64_t tickNs = 10'000'000'000, second = 1'000'000'000;
    // 182 ticks fall in ten seconds. Adding 181 counts a tick from the nanosecond its time rounds
    // down to: tick 1 is due at 54945054.9 ns, and at 54945054 the sum is 10000000009, which gives
    // 1; without the 181 it would give 0.
    EXPECT_EQ(TimerTicksSinceStart(), now / tickNs * 182 + (now % tickNs * 182 + 181) / tickNs);
    EXPECT_EQ(RefreshesPassedForTest(), RefreshAtOrBefore(now));
    // The same for 60 refreshes a second, with 59 added: at 16666666 ns the sum is 1000000019, so
    // refresh 1 has passed; one nanosecond earlier it is 999999959, still 0. This checks the
    // function that the line above relies on.
    EXPECT_EQ(RefreshAtOrBefore(now), now / second * 60 + (now % second * 60 + 59) / second);
    const double timeOfDay = TimeOfDaySeconds();
    // The clock starts 0.01 seconds before midnight and the run lasts some 578 days, so the value
    // must wrap each day and never reach 86400 itself.
    EXPECT_TRUE(timeOfDay >= 0 && timeOfDay < 86400) << timeOfDay;
    const std::string end = KeyScriptEndLine(now);
    // rfind from position 0 tests the start of the line only. The wait overshoots by at most about
    // 546000 ms, which leaves the leading digits 5000 as they are.
    EXPECT_EQ(end.rfind("end 5000", 0), 0u) << end;
}

// A whole run asked for a picture at the latest end: the time never comes,
// so the run's last picture is written when it ends.
TEST(OptionLimits, AShotAtTheLatestEndIsTakenAtTheRunsEnd) {
    namespace fs = std::filesystem;
    // mkdtemp writes the folder's real name over the X's, so it needs a string it can change, and
    // dir may be taken from name only afterwards.
    std::string name = (fs::temp_directory_path() / "farrowick-limits-XXXXXX").string();
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    const fs::path dir = name;
    const std::string shot = (dir / "far.png").string();
    // The run ends at 1000 ms, long before the picture's time, and must still report success.
    EXPECT_EQ(RunGameForTest({"--headless", "--dir", dir.string(), "--until", "1000", "--shot",
                              std::to_string(latestEndMs) + ":" + shot}),
              0);
    // file_size throws when there is no file, so a missing picture fails the test as well as an
    // empty one.
    EXPECT_GT(fs::file_size(shot), 0u);
    fs::remove_all(dir);
}

} // namespace
