// The whole program run in-process: help and bad options, pictures, the error
// report, the score folder, and a recording that replays the same run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "host_interface/realtime_sync.h"
#include "host_interface/user_folders.h"

#include "pc/run_time_error.h"
#include "game/records/score_file.h"
#include "program/game_folder.h"
#include "program/score_folder.h"
#include "support/exit_status.h"
#include "support/png_pixels.h"
#include "support/scoped_env.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"
#include "support/stepped_clock.h"
#include "support/test_machine.h"
#include "support/unprivileged_child.h"

namespace fs = std::filesystem;

namespace {

// A folder of this test's own: another run of the tests at the same time
// (another build's, say) must not share or remove it.
class Program : public ScratchFolder {
protected:
    // The path is handed on as text, since the command line, readBytes and plain string joining
    // below all take strings. Nothing is created here.
    std::string at(const std::string& name) const { return (folder / name).string(); }
};

// The three outcomes use different channels: help and version go to standard output with status 0,
// while a bad option or a bad keys file goes to standard error with status 2.
TEST_F(Program, HelpVersionAndBadOptions) {
    for (const char* help : {"--help", "-h", "-?"}) {
        ::testing::internal::CaptureStdout();
        // The capture is opened and closed once per spelling, so text from one pass cannot satisfy
        // the check of the next.
        EXPECT_EQ(RunGameForTest({help}), 0);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("--shot MS:FILE"), std::string::npos) << help;
    }
    for (const char* version : {"--version", "-v", "-V"}) {
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(RunGameForTest({version}), 0);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "begins with" test that leaves the version itself open.
        EXPECT_EQ(::testing::internal::GetCapturedStdout().rfind("farrowick ", 0), 0u) << version;
    }
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameForTest({"--headless", "--frobnicate"}), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("'--frobnicate'"), std::string::npos);
    writeBytes(at("bad.keys"), "10 esc\n5 esc\n");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameForTest({"--headless", "--keys", at("bad.keys")}), 2);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("bad.keys:2: time 5 goes backwards"),
              std::string::npos);
}

// The report is checked in each place it reaches: standard error, the log and the scanned-out
// picture. RunUntilEndForTest hands back the status with which the report ended the program.
TEST_F(Program, ErrorReportOnScreenStderrAndLogThenOneKeyAndStatusOne) {
    ResetMachineForTest();
    ScheduleKeyForTest(500, "q");
    PressKeyForTest("p"); // emptied away before the wait
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunUntilEndForTest([] { RunTimeError("Disk full", "writeScoreFile"); }), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Disk full\nin writeScoreFile\n\nHit any key to return to system\n");
    const auto log = LogLinesForTest();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[1], "0.000 error Disk full");
    // The wait was ended by the key scheduled for 500 ms. Had the earlier "p" answered it, this
    // line would carry another key and time.
    EXPECT_EQ(log[2], "500.000 key q");
    // White on red in the middle of the shown page.
    const auto picture = ScanOutNowForTest();
    // Pixels are stored row by row, 800 to a row, so the index is row 259, column 400. The colour
    // is 0xRRGGBB: red at 42 of 63 scales to 42 * 255 / 63 = 170, which is 0xAA.
    EXPECT_EQ(picture[259 * 800 + 400], 0xAA0000u);
    int white = 0;
    // Each comparison adds 1 or 0. The count need only pass 100, enough to show that text was
    // drawn without tying the test to its exact shape.
    for (uint32_t p : picture) white += p == 0xFFFFFFu;
    EXPECT_GT(white, 100);
    // With no key to come the report still ends the program with status 1.
    ResetMachineForTest();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunUntilEndForTest([] { RunTimeError("Overflow", "judgeLanding"); }), 1);
    ::testing::internal::GetCapturedStderr();
}

// A shot of the title screen; a shot that cannot be written is said and fails the run.
TEST_F(Program, ShotWritesAnEightHundredBySixHundredPicture) {
    const std::string shot = at("a.png");
    ::testing::internal::CaptureStderr();
    // The two shots are taken in one run. The one at 1500 ms goes into the folder "never", which
    // does not exist, so it fails while the one at 1000 ms must still be a good picture.
    const int status =
        RunGameForTest({"--headless", "--dir", at("empty"), "--until", "2000", "--shot",
                    "1000:" + shot, "--shot", "1500:" + at("never/there.png")});
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("never/there.png"), std::string::npos);
    EXPECT_EQ(status, 1);
    const PngPixels picture = readPng(shot);
    ASSERT_EQ(picture.error, "");
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
    // At least one pixel must differ from black; a blank screen would otherwise pass with the
    // right size.
    EXPECT_FALSE(std::all_of(picture.pixels.begin(), picture.pixels.end(), [](uint32_t p) { return p == 0; }));
}

TEST_F(Program, ErrorEndsTheBuiltProgramWithStatusOneAndAPictureOfTheReport) {
    // The program is started through the shell from inside the scratch folder and without --dir,
    // so it looks for its records there and finds none. Single quotes keep blanks in either path
    // from splitting it.
    const std::string command = std::string("cd '") + folder.string() + "' && '" + FARROWICK_BINARY +
                                "' --headless --until 2000 --shot 1000:a.png --log log.txt" +
                                " 2>err.txt";
    // std::system returns a wait status, not an exit code, so WIFEXITED has to hold before
    // WEXITSTATUS means anything. The shell passes on the status of its last command, here the
    // program.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "no bikehigh.sco here";
    const std::string err = readBytes(at("err.txt"));
    EXPECT_NE(err.find("Hit any key to return to system"), std::string::npos);
    // The last line names the missing file, the folder and the way out.
    const std::string hint = err.substr(err.rfind('\n', err.size() - 2) + 1);
    // The search starts before the final newline, so it finds the one that ends the line before:
    // in "a\nb\n" it starts at index 2, finds 1 and yields "b\n". The expected path is canonical
    // because the message shows the folder with its links resolved.
    EXPECT_EQ(hint, "farrowick: there is no bikehigh.sco in " + fs::canonical(folder).string() +
                        "; --dir DIR runs the game in DIR and writes a fresh one there when it has none\n");
    const std::string log = readBytes(at("log.txt"));
    EXPECT_EQ(log.rfind("0.000 start\n", 0), 0u);
    EXPECT_NE(log.find(" error "), std::string::npos);
    EXPECT_NE(log.find(" end 1\n"), std::string::npos);
    const PngPixels picture = readPng(at("a.png"));
    ASSERT_EQ(picture.error, "");
    // The size is settled before the next line indexes pixel 207600 of 480000.
    EXPECT_EQ(picture.width * picture.height, 800 * 600);
    EXPECT_EQ(picture.pixels[259 * 800 + 400], 0xAA0000u); // the report's red, 42 of 63
}

TEST_F(Program, DirIsMadeAndGetsTheDefaultScoreFileOnlyWhenItHasNone) {
    // The run works inside the --dir folder within this same process, so the caller's folder must
    // come back or later relative paths would resolve elsewhere.
    const fs::path before = fs::current_path();
    const std::string fresh = at("a/b/c");
    EXPECT_EQ(RunGameForTest({"--headless", "--until", "100", "--dir", fresh}), 0);
    EXPECT_EQ(readBytes(fresh + "/bikehigh.sco"), shippedRecords());
    EXPECT_EQ(fs::current_path(), before) << "the caller's folder is back after the run";

    const std::string kept = at("kept");
    fs::create_directories(kept);
    // Four bytes that are no score file: the run must fail with status 1 and leave them as they
    // are, not replace them with the default records.
    writeBytes(kept + "/bikehigh.sco", "mine");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameForTest({"--headless", "--until", "100", "--dir", kept}), 1) << "not a score file";
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes(kept + "/bikehigh.sco"), "mine");

    writeBytes(at("plain"), "a file, not a folder");
    ::testing::internal::CaptureStderr();
    // A folder cannot be made below a plain file. This counts as a bad option, so the status is 2
    // and the message is a single line, without the run-time report that comes with status 1.
    EXPECT_EQ(RunGameForTest({"--headless", "--dir", at("plain/sub")}), 2);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(error.find("--dir"), std::string::npos);
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1);
}

// A folder where the records cannot be saved is said at the start, naming
// the file, before the title; the game's own save still fails with the
// run-time's report, which names the file too.
TEST_F(Program, RecordsThatCannotBeSavedAreSaidAtStartAndTheReportNamesTheFile) {
    // This first run makes the folder and its records while writing is still allowed; canonical
    // below also needs the path to exist.
    const std::string records = at("records");
    ASSERT_EQ(RunGameForTest({"--headless", "--until", "10", "--dir", records}), 0);
    const std::string file = (fs::canonical(records) / "bikehigh.sco").string();
    DosFolder writable;
    writable.path = records;
    // An empty string means that the records can be saved; otherwise the text is the message
    // itself.
    EXPECT_EQ(RecordsSaveProblem(writable, "bikehigh.sco"), "");
    DosFolder inMemory;
    inMemory.inMemory = true;
    EXPECT_EQ(RecordsSaveProblem(inMemory, "bikehigh.sco"), "") << "a replay saves nothing of the player's";
    // The outer folder keeps its execute bits so that another user can pass through it; the
    // records folder then loses write permission but stays readable, so the game can load its
    // records and fails only at a save.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(records, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const std::string run = (fs::path(FARROWICK_SOURCE_DIR) / "tests/golden/arcade/run.keys").string();
    // Root is not held back by permission bits, so the attempt is made in an unprivileged child.
    // It sends back one text, "problem|status|standard error", and the parent compares it.
    const std::string said = TextFromUnprivilegedChild([&] {
        const std::string problem = RecordsSaveProblem(writable, "bikehigh.sco");
        ::testing::internal::CaptureStderr();
        const int status = RunGameForTest({"--headless", "--until", "20000", "--dir", records, "--keys", run});
        return problem + "|" + std::to_string(status) + "|" + ::testing::internal::GetCapturedStderr();
    });
    // Write permission comes back before the check, since removing a file needs it on the folder
    // that holds the file.
    fs::permissions(records, fs::perms::owner_all);
    EXPECT_EQ(said, "Records cannot be saved in " + file + ": Permission denied|1|farrowick: Records cannot be saved in " +
                        file + ": Permission denied (the game stops with its error report at a save)\n" +
                        "Permission denied\nin writeScoreFile\nfile " + file +
                        "\n\nHit any key to return to system\n");
}

TEST_F(Program, AWindowRunsInThePlayersScoreFolderUnlessDirSaysOtherwise) {
    // SDL's dummy drivers let the window run proceed without a display or a sound device.
    const ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
    const ScopedEnv data("XDG_DATA_HOME", at("data")), config("XDG_CONFIG_HOME", at("config"));
    const SteppedRealClock realTime; // the window's real time, taken by the test's own clock
    fs::create_directories(at("here"));
    const fs::path before = fs::current_path();
    fs::current_path(at("here"));
    const int inScoreFolder = RunGameForTest({"--mute", "--until", "100"}, realTime.clock());
    const bool scoresInScoreFolder = fs::exists(at("data/farrowick/bikehigh.sco"));
    // This must be read before the second run, which creates the file in this very folder through
    // --dir ".".
    const bool scoresHere = fs::exists(at("here/bikehigh.sco"));
    const int inCurrentFolder = RunGameForTest({"--mute", "--until", "100", "--dir", "."}, realTime.clock());
    fs::current_path(before);
    EXPECT_EQ(inScoreFolder, 0);
    EXPECT_TRUE(scoresInScoreFolder);
    EXPECT_FALSE(scoresHere);
    EXPECT_EQ(inCurrentFolder, 0);
    EXPECT_EQ(readBytes(at("here/bikehigh.sco")), shippedRecords());
}

// A null pointer stands for an unset variable and "" for one set to nothing; both fall back to
// HOME. With no absolute path in either variable the answer is empty.
TEST(PlayersFolders, FollowXdgWithHomeAsFallback) {
    struct Case {
        const char *xdg, *home, *expected;
    };
    const Case cases[] = {
        {"/x/data", "/home/p", "/x/data/farrowick"},
        {nullptr, "/home/p", "/home/p/.local/share/farrowick"},
        {"", "/home/p", "/home/p/.local/share/farrowick"},
        {"relative/data", "/home/p", "/home/p/.local/share/farrowick"}, // relative: ignored
        {nullptr, nullptr, ""},
        {nullptr, "not/absolute", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameFolderUnder(c.xdg, c.home, ".local/share"), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
    }
}

// ./play passes the program the folder the program would choose itself: the
// same rule, in the shell, with HOME unset or XDG_DATA_HOME relative too.
TEST(PlayersFolders, PlayFindsTheFolderTheProgramFinds) {
    const std::string script = std::string(FARROWICK_SOURCE_DIR) + "/scripts/players_folder.sh";
    // Runs the shell function in a fresh bash and returns the line it prints, or a text beginning
    // "failed: " when the status is not 0, which can match no expected folder.
    auto playsFolder = [&](const char* xdg, const char* home) {
        // env -i starts from an empty environment, so the tester's own HOME and XDG_DATA_HOME
        // cannot leak in; a null argument leaves its variable unset.
        std::vector<std::string> args = {"/usr/bin/env", "-i"};
        if (xdg) args.push_back(std::string("XDG_DATA_HOME=") + xdg);
        if (home) args.push_back(std::string("HOME=") + home);
        // With -u, bash treats reading an unset variable as an error, so the script has to cope
        // with a missing HOME. The argument after the -c text becomes $0, which is how the
        // script's path gets in.
        for (const char* a : {"/bin/bash", "-euc", ". \"$0\"; players_data_folder"}) args.push_back(a);
        args.push_back(script);
        std::vector<char*> argv;
        // These pointers borrow from the strings in args, so args must not change from here on.
        // The list execv takes ends with a null pointer.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) return std::string("no pipe");
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(out[1], 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Reading ends only when no write end is open, which is why the parent closed its own
        // first. Draining the pipe before asking for the status also keeps a child with much
        // output from blocking.
        const std::string said = readToEnd(out[0]);
        ::close(out[0]);
        const int status = ExitStatusOf(child);
        if (status != 0) return "failed: " + std::to_string(status);
        // Drops the newline at the end, so "/x/data/farrowick\n" compares equal to the program's
        // folder.
        return said.empty() ? said : said.substr(0, said.size() - 1);
    };
    const std::pair<const char*, const char*> cases[] = {
        {"/x/data", "/home/p"}, {nullptr, "/home/p"}, {"", "/home/p"}, {"relative/data", "/home/p"},
        {nullptr, nullptr},     {"/x/data", nullptr}, {"relative/data", nullptr}, {nullptr, "not/absolute"},
    };
    for (const auto& [xdg, home] : cases) {
        // No expected folders are listed: the two implementations are held against each other, so
        // a change of the rule in one of them alone fails here.
        EXPECT_EQ(playsFolder(xdg, home), GameFolderUnder(xdg, home, ".local/share"))
            << (xdg ? xdg : "(unset)") << " " << (home ? home : "(unset)");
    }
}

TEST_F(Program, AWrittenRunReplaysTheSameRun) {
    writeBytes(at("keys.txt"), "# down the menu, ride, spin\n400 down\n800 up\n1200 enter\n"
                               "3000 space\n3100 space\n3200 space\n5000 b\n9000 ~\n");
    // The folder's name comes from the number of extra arguments: 8 in the first call and 4 in the
    // second give play8 and play4. Calls with equal counts would share a folder and its records.
    auto run = [&](std::vector<std::string> extra) {
        // Each run in a folder of its own: the first may save records.
        std::vector<std::string> args{"--headless", "--until", "30000", "--dir",
                                      at("play" + std::to_string(extra.size()))};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunGameForTest(args);
    };
    const int first = run({"--clock", "4321.5", "--keys", at("keys.txt"), "--record",
                           at("rec.txt"), "--log", at("log1.txt")});
    // No --clock is given here: the start value 4321.5 has to come from the recording's own
    // header, or the logs could differ.
    const int second = run({"--keys", at("rec.txt"), "--log", at("log2.txt")});
    EXPECT_EQ(first, second);
    const std::string runText = readBytes(at("rec.txt"));
    // The header's order is fixed up to the word "records"; what follows it is left open.
    EXPECT_EQ(runText.rfind("version 1\nclock 4321.5\nargs \"\"\nrecords ", 0), 0u) << runText;
    EXPECT_NE(runText.find(" down\n"), std::string::npos) << runText;
    EXPECT_EQ(readBytes(at("log1.txt")), readBytes(at("log2.txt")));
    // Two logs without any keys would also be equal, so this makes sure that the menu key really
    // reached the game.
    EXPECT_NE(readBytes(at("log1.txt")).find("key down"), std::string::npos);
}

} // namespace
