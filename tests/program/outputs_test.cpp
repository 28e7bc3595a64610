// What the program writes beside the game: outputs that would overwrite the
// records are refused before anything is written, outputs that cannot be
// written end the run with status 1, and a recording ends with an end mark
// at which its replay ends too.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_machine.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"

namespace fs = std::filesystem;

namespace {

class Outputs : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        fs::create_directories(folder / "game");
        writeBytes(folder / "game/bikehigh.sco", shippedRecords());
        writeBytes(folder / "bikehigh.sco", shippedRecords());
    }
    // Runs the program headless; returns its status and what it said on standard error.
    static int run(std::vector<std::string> args, std::string& said) {
        args.insert(args.begin(), "--headless");
        args.push_back("--until");
        args.push_back("2000");
        ::testing::internal::CaptureStderr();
        const int status = RunGameForTest(args);
        said = ::testing::internal::GetCapturedStderr();
        return status;
    }
};

TEST_F(Outputs, ThatWouldOverwriteTheRecordsAreRefusedAndTheRecordsKept) {
    fs::create_symlink(folder / "game/bikehigh.sco", folder / "link.sco");
    fs::create_hard_link(folder / "game/bikehigh.sco", folder / "hard.sco");
    // A folder not made yet, where --dir makes the records before the outputs open.
    fs::create_symlink("fresh", folder / "to-fresh");
    writeBytes(folder / "game/bikehigh.sco.lock", "");
    const std::vector<std::vector<std::string>> cases = {
        {"--log", "bikehigh.sco"},
        {"--trace", "./bikehigh.sco"},
        {"--record", "bikehigh.sco"},
        {"--shot", "100:bikehigh.sco"},
        {"--dir", "game", "--log", "game/bikehigh.sco"},
        {"--dir", "game", "--trace", "game/../game/bikehigh.sco"},
        {"--dir", "game", "--record", "link.sco"},
        {"--dir", "game", "--log", "hard.sco"},
        {"--dir", "fresh", "--log", "to-fresh/bikehigh.sco"},
        {"--dir", "game", "--clip", "game/bikehigh.sco.lock"},
        {"--dir", "game", "--shot", "100:game/bikehigh.sco.lock"},
        {"--dir", "fresh", "--trace", "to-fresh/bikehigh.sco.lock"},
    };
    for (const std::vector<std::string>& c : cases) {
        std::string said;
        EXPECT_EQ(run(c, said), 2) << c[1];
        EXPECT_NE(said.find("would overwrite the records file"), std::string::npos) << said;
        EXPECT_EQ(readBytes(folder / "bikehigh.sco"), shippedRecords()) << c[1];
        EXPECT_EQ(readBytes(folder / "game/bikehigh.sco"), shippedRecords()) << c[1];
        EXPECT_EQ(readBytes(folder / "game/bikehigh.sco.lock"), "") << c[1];
        EXPECT_FALSE(fs::exists(folder / "fresh")) << c[1];
    }
    std::string said;
    EXPECT_EQ(run({"--dir", "game", "--log", "bikehigh.sco"}, said), 0) << "another folder's file is no record of this run";
}

// A recording is the one output that cannot be made again: a plain file
// already at its path, through a link too, is refused before anything is
// written; a device still takes it.
TEST_F(Outputs, AWrittenRunNeverReplacesAFileThatIsThere) {
    std::string said;
    ASSERT_EQ(run({"--dir", "game", "--record", "run.keys"}, said), 0) << said;
    const std::string first = readBytes(folder / "run.keys");
    writeBytes(folder / "empty.keys", "");
    fs::create_symlink("run.keys", folder / "link.keys");
    for (const char* name : {"run.keys", "./run.keys", "link.keys", "empty.keys"}) {
        EXPECT_EQ(run({"--dir", "new", "--record", name, "--log", "run.log"}, said), 2) << name;
        EXPECT_NE(said.find("option '--record' names '" + (folder / name).lexically_normal().string() +
                            "', which is there already"),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("give a new file name, or move or remove that file first"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(folder / "run.log")) << name;
        EXPECT_FALSE(fs::exists(folder / "new")) << name;
    }
    EXPECT_EQ(readBytes(folder / "run.keys"), first);
    EXPECT_EQ(readBytes(folder / "empty.keys"), "");
    EXPECT_EQ(run({"--dir", "game", "--record", "/dev/null"}, said), 0) << said;
}

TEST_F(Outputs, ThatCannotBeWrittenEndTheRunWithStatusOneAndSaySo) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    writeBytes(folder / "keys", "300 enter\n"); // a ride, so that the trace has lines to write
    for (const char* option : {"--record", "--log", "--trace"}) {
        std::string said;
        EXPECT_EQ(run({"--dir", "game", "--keys", "keys", option, "/dev/full"}, said), 1) << option;
        EXPECT_NE(said.find(std::string("cannot write '/dev/full' for option '") + option + "'"),
                  std::string::npos)
            << said;
    }
}

TEST_F(Outputs, AWrittenRunEndsWithItsEndAndItsReplayEndsThere) {
    writeBytes(folder / "keys", "clock 100\n300 enter\n900 space\n");
    std::string said;
    ASSERT_EQ(run({"--dir", "game", "--keys", "keys", "--record", "rec", "--log", "first.log"}, said), 0) << said;
    const std::string runText = readBytes(folder / "rec");
    EXPECT_NE(runText.find("\nend 2000.000000\n"), std::string::npos) << runText;
    EXPECT_EQ(runText.substr(runText.size() - 16), "end 2000.000000\n");

    // The replay, with no --until of its own, stops where the recording did.
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGameForTest({"--headless", "--dir", "game", "--keys", "rec", "--log", "second.log"}), 0);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes(folder / "second.log"), readBytes(folder / "first.log"));
}

// A pipe that no program reads would hold the run for ever at its open: the
// program names it and ends at once; a picture is written to plain files
// only, so a pipe in its place is no reason to wait either, and stays a pipe.
TEST_F(Outputs, APipeThatNoProgramReadsEndsTheRunAtOnce) {
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    for (const char* option : {"--record", "--log", "--trace"}) {
        std::string said;
        EXPECT_EQ(run({"--dir", "game", option, "fifo"}, said), 2) << option;
        EXPECT_NE(said.find("cannot write '" + (folder / "fifo").string() + "' for option '" + option +
                            "': a pipe that no program reads"),
                  std::string::npos)
            << said;
    }
    std::string said;
    EXPECT_EQ(run({"--dir", "game", "--shot", "100:fifo"}, said), 1);
    EXPECT_NE(said.find("cannot write picture '" + (folder / "fifo").string() + "': not a plain file"), std::string::npos)
        << said;
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
}

} // namespace
