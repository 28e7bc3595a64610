// Every output whole or not at all: the clip appears at its path only once
// it is written whole (a full disk, a file-size limit or a stop leave what
// was there before), its path is tried before the run, no output names an
// input or another output, and a run stopped by a signal closes its outputs
// whole, while one killed outright keeps its recording up to its last key.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "kit/kit.h"
#include "program/gif_file.h"
#include "support/game_process.h"
#include "support/scratch_folder.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* records = "0\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n";

std::vector<std::string> filesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

size_t bytesBeforeFull = 0;
ssize_t writeUntilFull(int fd, const void* data, size_t size) {
    if (bytesBeforeFull == 0) {
        errno = ENOSPC;
        return -1;
    }
    const size_t n = std::min(size, bytesBeforeFull);
    bytesBeforeFull -= n;
    return ::write(fd, data, n);
}

// Three frames: the whole picture in 256 colours, a part of it in 4 colours
// of its own, and a part that leaves its pixels of index 1 as they were.
struct ThreeFrames {
    ThreeFrames() {
        for (int i = 0; i < 256; ++i) colours[i] = static_cast<uint32_t>(i) * 0x010101u;
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7 % 251);
        for (size_t i = 0; i < few.size(); ++i) few[i] = static_cast<uint8_t>(i % 3);
    }
    bool addTo(GifEncoder& gif, std::string& error) const {
        const std::span<const uint32_t> all = colours, four = std::span(colours).first(4);
        const GifFrame frames[] = {{{0, 0, screenWidth, screenHeight}, picture.data(), all, std::nullopt, 3},
                                   {{0, 0, 100, 50}, few.data(), four, std::nullopt, 3},
                                   {{10, 10, 100, 50}, few.data(), four, uint8_t{1}, 4}};
        for (const GifFrame& frame : frames)
            if (!gif.Add(frame, error)) return false;
        return true;
    }
    ScanOutColours colours{};
    std::vector<uint8_t> picture = std::vector<uint8_t>(static_cast<size_t>(screenWidth) * screenHeight);
    std::vector<uint8_t> few = std::vector<uint8_t>(100 * 50);
};

class ClipFile : public ScratchFolder {};

// Frames of tables of 256 and 4 entries, one leaving pixels as they were:
// giflib's copy of each table is freed (LeakSanitizer finds it otherwise),
// and the file reads back as written.
TEST_F(ClipFile, TakesFramesOfTheirOwnTablesAndReadsBack) {
    std::string error;
    std::unique_ptr<GifEncoder> gif = CreateGifFile("clip.gif", error);
    ASSERT_NE(gif, nullptr) << error;
    const ThreeFrames written;
    ASSERT_TRUE(written.addTo(*gif, error)) << error;
    EXPECT_FALSE(fs::exists("clip.gif")) << "the clip is in its place only when it is whole";
    ASSERT_TRUE(gif->Finish(error)) << error;
    EXPECT_EQ(filesIn("."), std::vector<std::string>{"clip.gif"});
    int code = 0;
    GifFileType* read = DGifOpenFileName("clip.gif", &code);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(DGifSlurp(read), GIF_OK);
    ASSERT_EQ(read->ImageCount, 3);
    EXPECT_EQ(read->SColorMap, nullptr);
    const int entries[] = {256, 4, 4}, transparent[] = {NO_TRANSPARENT_COLOR, NO_TRANSPARENT_COLOR, 1};
    for (int i = 0; i < 3; ++i) {
        const SavedImage& image = read->SavedImages[i];
        ASSERT_NE(image.ImageDesc.ColorMap, nullptr) << i;
        EXPECT_EQ(image.ImageDesc.ColorMap->ColorCount, entries[i]) << i;
        EXPECT_EQ(image.ImageDesc.ColorMap->Colors[3].Red, 3) << i;
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(read, i, &control);
        EXPECT_EQ(control.TransparentColor, transparent[i]) << i;
    }
    EXPECT_TRUE(std::equal(written.few.begin(), written.few.end(), read->SavedImages[2].RasterBits));
    DGifCloseFile(read, &code);
}

// The disk full at any point of the clip: the reason given, the clip that
// was there before kept whole, and no pending file left.
TEST_F(ClipFile, OnAFullDiskKeepsTheFileThatWasThereAndLeavesNoOther) {
    for (const size_t room : {size_t{0}, size_t{100}, size_t{5000}, size_t{70'000}}) {
        writeBytes("clip.gif", "the clip before");
        bytesBeforeFull = room;
        std::string error;
        std::unique_ptr<GifEncoder> gif = CreateGifFile("clip.gif", error, {.write = writeUntilFull});
        ASSERT_NE(gif, nullptr) << error;
        const bool added = ThreeFrames().addTo(*gif, error);
        EXPECT_FALSE(added && gif->Finish(error)) << room;
        EXPECT_EQ(error, "No space left on device") << room;
        gif.reset();
        EXPECT_TRUE(readBytes("clip.gif") == "the clip before") << room;
        EXPECT_EQ(filesIn("."), std::vector<std::string>{"clip.gif"}) << room;
    }
}

// An encoder let go of unfinished (a run that stopped) leaves nothing.
TEST_F(ClipFile, NeverFinishedLeavesNothing) {
    std::string error;
    std::unique_ptr<GifEncoder> gif = CreateGifFile("clip.gif", error);
    ASSERT_NE(gif, nullptr) << error;
    ASSERT_TRUE(ThreeFrames().addTo(*gif, error)) << error;
    gif.reset();
    EXPECT_TRUE(filesIn(".").empty());
}

class OutputFiles : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        fs::create_directories("game");
        writeBytes("game/bikehigh.sco", records);
        writeBytes("keys", "300 enter\n");
    }
    static int run(std::vector<std::string> args, std::string& said) {
        args.insert(args.begin(), {"--headless", "--dir", "game", "--until", "1000"});
        ::testing::internal::CaptureStderr();
        const int status = RunGameForTest(args);
        said = ::testing::internal::GetCapturedStderr();
        return status;
    }
};

TEST_F(OutputFiles, ThatNameAnInputOrEachOtherAreRefusedBeforeAnythingIsWritten) {
    writeBytes("x", "mine");
    fs::create_symlink(folder / "keys", "keys.link");
    fs::create_hard_link("x", "x.hard");
    // Links to files not there yet: the place the bytes would go is compared.
    fs::create_symlink("R", "R2");
    fs::create_symlink(".", "d");
    struct Case {
        std::vector<std::string> args;
        std::string first, second, file;
    };
    const std::vector<Case> cases = {
        {{"--keys", "keys", "--clip", "keys"}, "--keys", "--clip", "keys"},
        {{"--keys", "keys", "--record", "keys"}, "--keys", "--record", "keys"},
        {{"--keys", "keys", "--log", "./keys"}, "--keys", "--log", "keys"},
        {{"--keys", "keys", "--trace", "game/../keys"}, "--keys", "--trace", "keys"},
        {{"--keys", "keys", "--shot", "100:keys"}, "--keys", "--shot", "keys"},
        {{"--keys", "keys.link", "--log", "keys"}, "--keys", "--log", "keys"},
        {{"--record", "x", "--clip", "x"}, "--record", "--clip", "x"},
        {{"--shot", "1000:x", "--clip", "x"}, "--clip", "--shot", "x"},
        {{"--log", "x", "--trace", "x.hard"}, "--log", "--trace", "x.hard"},
        {{"--shot", "100:x", "--shot", "200:x"}, "--shot", "--shot", "x"},
        {{"--log", "new", "--record", "new"}, "--record", "--log", "new"},
        {{"--record", "R", "--log", "R2"}, "--record", "--log", "R2"},
        {{"--record", "d/new", "--log", "new"}, "--record", "--log", "new"},
        {{"--trace", "d/game/../new", "--clip", "d/d/new"}, "--trace", "--clip", "d/d/new"},
    };
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(run(c.args, said), 2) << said;
        EXPECT_NE(said.find("options '" + c.first + "' and '" + c.second + "' name the same file '" +
                            (folder / c.file).string() + "'"),
                  std::string::npos)
            << said;
        EXPECT_EQ(readBytes("keys"), "300 enter\n");
        EXPECT_EQ(readBytes("x"), "mine");
        EXPECT_FALSE(fs::exists("new"));
        EXPECT_FALSE(fs::exists("R"));
        EXPECT_EQ(readBytes("game/bikehigh.sco"), records);
    }
    std::string said;
    EXPECT_EQ(run({"--keys", "keys", "--log", "/dev/null", "--trace", "/dev/null"}, said), 0)
        << "a device takes any number of outputs: " << said;
}

// A clip that cannot be made is said before the game starts, with status 2,
// and nothing else is written.
TEST_F(OutputFiles, AClipPathThatCannotBeWrittenIsRefusedBeforeTheRun) {
    fs::create_directory("locked");
    fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        std::string clip, reason;
    };
    const std::vector<Case> cases = {{"never/there.gif", "No such file or directory"},
                                     {"locked/clip.gif", "Permission denied"},
                                     {"game", "Is a directory"},
                                     {"/dev/full", "not a plain file"}};
    for (const Case& c : cases) {
        std::string said;
        EXPECT_EQ(run({"--keys", "keys", "--log", "run.log", "--clip", c.clip}, said), 2) << c.clip;
        const std::string path = c.clip[0] == '/' ? c.clip : (folder / c.clip).string();
        EXPECT_NE(said.find("cannot write clip '" + path + "': " + c.reason), std::string::npos) << said;
        EXPECT_FALSE(fs::exists("run.log")) << c.clip;
    }
    EXPECT_TRUE(filesIn("locked").empty());
}

// The program itself, under a file-size limit that the clip and the trace
// pass: the writes fail (no SIGXFSZ kills the program), the messages name
// the files, and no part of the clip is left; the short recording is whole.
void limitFileSize() {
    const rlimit limit{16 * 1024, 16 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(OutputFiles, PastTheFileSizeLimitTheClipFailsWholeAndIsNamed) {
    const std::string keys = std::string(FARROWICK_SOURCE_DIR) + "/tests/golden/arcade/run.keys";
    const int errors = ::open("errors", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(errors, 0);
    const pid_t child =
        StartGameProcess({"--headless", "--dir", "game", "--keys", keys, "--record", "run.keys", "--clip", "clip.gif",
                          "--clip-from", "3000", "--clip-to", "13000", "--trace", "ride.csv"},
                         errors, limitFileSize);
    ::close(errors);
    EXPECT_EQ(ExitStatusOf(child), 1);
    EXPECT_NE(readBytes("errors").find("cannot write clip '" + (folder / "clip.gif").string() + "': File too large"),
              std::string::npos)
        << readBytes("errors");
    EXPECT_NE(readBytes("errors").find("cannot write '" + (folder / "ride.csv").string() +
                                       "' for option '--trace': File too large"),
              std::string::npos)
        << readBytes("errors");
    EXPECT_FALSE(fs::exists("clip.gif"));
    EXPECT_NE(readBytes("run.keys").find("\nend "), std::string::npos) << readBytes("run.keys");
    EXPECT_EQ(filesIn("."), (std::vector<std::string>{"errors", "game", "keys", "ride.csv", "run.keys"}));
}

// A recording under a file-size limit that cuts one of its writes part way
// (inside the head's records line, inside a key's line): the write fails,
// the message names the file, and the file is cut back to its last whole
// line, the lines before it as they would have been.
rlimit runOutLimit{};
void limitRunOutSize() {
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &runOutLimit);
}

TEST_F(OutputFiles, PastTheFileSizeLimitTheWrittenRunKeepsItsWholeLines) {
    const std::string keys = std::string(FARROWICK_SOURCE_DIR) + "/tests/golden/arcade/run.keys";
    const std::vector<std::string> args = {"--headless", "--dir", "game", "--keys", keys, "--record", "run.keys"};
    ASSERT_EQ(ExitStatusOf(StartGameProcess(args)), 0);
    const std::string whole = readBytes("run.keys");
    const size_t recordsLine = whole.find("\nrecords ") + 1;
    const size_t thirdKey = whole.find("\n15000.000000 x\n") + 1;
    ASSERT_NE(recordsLine, 0u);
    ASSERT_NE(thirdKey, 0u);
    for (const size_t limit : {recordsLine + 5, thirdKey + 7}) {
        fs::remove("run.keys");
        writeBytes("game/bikehigh.sco", records);
        runOutLimit = {limit, limit};
        int said[2];
        ASSERT_EQ(::pipe2(said, O_CLOEXEC), 0); // a pipe: no limit on the messages
        const pid_t child = StartGameProcess(args, said[1], limitRunOutSize);
        ::close(said[1]);
        const std::string errors = readToEnd(said[0]);
        ::close(said[0]);
        EXPECT_EQ(ExitStatusOf(child), 1) << errors;
        EXPECT_NE(
            errors.find("cannot write '" + (folder / "run.keys").string() + "' for option '--record': File too large"),
            std::string::npos)
            << errors;
        const std::string kept = readBytes("run.keys");
        EXPECT_EQ(kept, whole.substr(0, whole.rfind('\n', limit - 1) + 1)) << limit;
    }
}

// A long run that only moves through the title's menu, a key every 100 ms.
class StoppedRun : public OutputFiles {
protected:
    void SetUp() override {
        OutputFiles::SetUp();
        std::string script = "clock 100\n";
        for (int i = 1; i <= 40'000; ++i) script += std::to_string(i * 100) + (i % 2 ? " down\n" : " up\n");
        writeBytes("menu.keys", script);
    }
    // Starts the program, and waits until its recording holds lines keys.
    pid_t startAndWaitForKeys(size_t lines) {
        fs::remove("run.keys");
        fs::remove("run.log");
        const int errors = ::open("errors", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t child = StartGameProcess({"--headless", "--dir", "game", "--keys", "menu.keys", "--record",
                                              "run.keys", "--log", "run.log", "--clip", "clip.gif"},
                                             errors);
        ::close(errors);
        // The child's progress is what the test waits for, bounded.
        for (int tries = 0; tries < 6000 && writtenRunLines() < lines; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(writtenRunLines(), lines) << "the recording never grew: " << readBytes("errors");
        return child;
    }
    static size_t writtenRunLines() {
        const std::string text = readBytes("run.keys");
        return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
    }
};

TEST_F(StoppedRun, BySighupOrSigtermClosesItsOutputsWholeAndWritesNoClip) {
    for (const int signal : {SIGHUP, SIGTERM}) {
        const pid_t child = startAndWaitForKeys(20);
        ::kill(child, signal);
        EXPECT_EQ(ExitStatusOf(child), 128 + signal) << readBytes("errors");
        const std::string runText = readBytes("run.keys");
        const size_t end = runText.rfind("\nend ");
        ASSERT_NE(end, std::string::npos)
            << runText.substr(runText.size() - std::min<size_t>(200, runText.size()));
        EXPECT_EQ(runText.find('\n', end + 1), runText.size() - 1) << "the end is the last line";
        EXPECT_NE(readBytes("run.log").find(" end " + std::to_string(128 + signal)), std::string::npos) << signal;
        EXPECT_NE(readBytes("errors").find(signal == SIGHUP ? "stopped by SIGHUP; the clip is not written"
                                                            : "stopped by SIGTERM; the clip is not written"),
                  std::string::npos)
            << readBytes("errors");
        EXPECT_EQ(filesIn("."),
                  (std::vector<std::string>{"errors", "game", "keys", "menu.keys", "run.keys", "run.log"}));
    }
}

TEST_F(StoppedRun, BySigkillKeepsItsWrittenRunUpToItsLastKey) {
    const pid_t child = startAndWaitForKeys(50);
    ::kill(child, SIGKILL);
    EXPECT_EQ(ExitStatusOf(child), 128 + SIGKILL);
    const std::string runText = readBytes("run.keys");
    ASSERT_FALSE(runText.empty());
    EXPECT_EQ(runText.back(), '\n') << "whole lines only";
    EXPECT_EQ(runText.substr(0, 20), "version 1\nclock 100\n");
    EXPECT_GE(writtenRunLines(), 50u);
    EXPECT_NE(runText.find("\n100.000000 down\n200.000000 up\n"), std::string::npos);
    EXPECT_FALSE(fs::exists("clip.gif"));
}

} // namespace
