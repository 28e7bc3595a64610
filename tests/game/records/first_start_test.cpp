// A game's first start in a new folder writes the records as shipped. Games
// starting together there all start; a full disk or a kill during that write
// leaves no file (so that the next start, with room again, writes it whole)
// and the reason is said.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "program/score_folder.h"
#include "game/records/pending_files.h"
#include "game/records/score_file.h"
#include "support/game_process.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"
#include "support/write_then_die.h"

namespace {

namespace fs = std::filesystem;

// Starts the program headless for 2 s of emulated time in dir; what it says
// on standard error goes to the file errors (a pipe's end when errorsFd is
// given), after prepare ran in the child.
pid_t startGame(const fs::path& dir, const fs::path& errors = "/dev/null", void (*prepare)() = nullptr,
                int errorsFd = -1) {
    const int said = errorsFd >= 0 ? errorsFd : ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = StartGameProcess({"--headless", "--dir", dir.string(), "--until", "2000"}, said, prepare);
    if (errorsFd < 0 && said >= 0) ::close(said);
    return pid;
}

class FirstStart : public ScratchFolder {
protected:
    // The folder holds the shipped records and their lock, nothing else.
    void expectShippedRecordsOnly(const fs::path& dir) {
        EXPECT_EQ(readBytes(dir / scoreFileName), shippedRecords());
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"bikehigh.sco", "bikehigh.sco.lock"}));
    }
};

// for i in $(seq 64); do farrowick --headless --dir new --until 2000 & done
TEST_F(FirstStart, SixtyFourGamesStartingAtOnceInANewFolderAllStart) {
    for (int round = 0; round < 3; ++round) {
        const fs::path fresh = folder / ("new-" + std::to_string(round));
        std::vector<pid_t> games;
        for (int game = 0; game < 64; ++game) games.push_back(startGame(fresh));
        int failed = 0;
        for (pid_t game : games) failed += ExitStatusOf(game) != 0;
        EXPECT_EQ(failed, 0) << "round " << round;
        expectShippedRecordsOnly(fresh);
    }
}

// The disk fills during the first write: the program says why and ends with
// 2, no file is left, and once there is room the next start writes it whole.
// A file-size limit makes the system itself refuse the write half way.
TEST_F(FirstStart, AWriteThatTheSystemStopsHalfWayLeavesNoFile) {
    // Standard error to a pipe, which the file-size limit does not cut short.
    int said[2];
    ASSERT_EQ(::pipe(said), 0);
    const pid_t game = startGame(folder / "new", "", [] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }, said[1]);
    ::close(said[1]);
    EXPECT_EQ(ExitStatusOf(game), 2);
    const std::string message = readToEnd(said[0]);
    ::close(said[0]);
    EXPECT_EQ(message, "farrowick: cannot write bikehigh.sco in folder '" + (folder / "new").string() +
                           "' for option '--dir': " + std::strerror(EFBIG) + "\n");
    EXPECT_FALSE(fs::exists(folder / "new" / scoreFileName));
    EXPECT_EQ(ExitStatusOf(startGame(folder / "new")), 0);
    expectShippedRecordsOnly(folder / "new");
}

// mount -t tmpfs -o size=64k tmpfs f; dd if=/dev/zero of=f/fill bs=1k; then
// two starts in f/new, the second after rm f/fill. The mount lives in a
// namespace of the test's own child, so it goes when the child ends.
TEST_F(FirstStart, AFullDiskLeavesNoFileAndSaysSo) {
    const fs::path disk = folder / "disk";
    fs::create_directory(disk);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            ::_exit(77); // no way to mount a small disk here
        {
            std::ofstream fill(disk / "fill", std::ios::binary);
            const std::string block(1024, '\0');
            for (int k = 0; k < 128 && fill; ++k) fill << block;
        }
        const fs::path fresh = disk / "new";
        const int full = ExitStatusOf(startGame(fresh, folder / "said"));
        const bool noFile = !fs::exists(fresh / scoreFileName);
        fs::remove(disk / "fill");
        const int roomAgain = ExitStatusOf(startGame(fresh));
        const bool whole = readBytes(fresh / scoreFileName) == shippedRecords();
        ::_exit(full == 2 && noFile && roomAgain == 0 && whole ? 0 : 1);
    }
    const int status = ExitStatusOf(child);
    if (status == 77) GTEST_SKIP() << "no small disk can be mounted here (needs root in a mount namespace)";
    EXPECT_EQ(status, 0) << "the full disk's start, or the start after it, went wrong";
    EXPECT_NE(readBytes(folder / "said").find(std::strerror(ENOSPC)), std::string::npos) << readBytes(folder / "said");
}

// A pipe where the lock should be is named, not waited on.
TEST_F(FirstStart, APipeAtTheLocksPlaceIsNamedAtOnce) {
    const fs::path fresh = folder / "new";
    fs::create_directory(fresh);
    ASSERT_EQ(::mkfifo((fresh / "bikehigh.sco.lock").c_str(), 0644), 0);
    std::string error;
    const fs::path before = fs::current_path();
    EXPECT_FALSE(MakeScoreFolder(fresh.string(), scoreFileName, DefaultScoreFileBytes(), error));
    fs::current_path(before);
    EXPECT_EQ(error, "farrowick: cannot write bikehigh.sco in folder '" + fresh.string() +
                         "' for option '--dir': its lock bikehigh.sco.lock is not a plain file (a folder, a pipe or a device)");
    EXPECT_FALSE(fs::exists(fresh / scoreFileName));
}

// A game killed half way through the first write: nothing is left that the
// next start would take for the records.
TEST_F(FirstStart, AKillDuringTheFirstWriteLeavesNoFileForTheNextStart) {
    const fs::path fresh = folder / "new";
    for (size_t taken : {size_t{0}, DefaultScoreFileBytes().size() / 2, DefaultScoreFileBytes().size() - 1}) {
        const FileOperations killed = OperationsKilledAfter(taken);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string error;
            MakeScoreFolder(fresh.string(), scoreFileName, DefaultScoreFileBytes(), error, killed);
            ::_exit(0);
        }
        ASSERT_EQ(ExitStatusOf(child), 128 + SIGKILL) << taken;
        EXPECT_FALSE(fs::exists(fresh / scoreFileName)) << taken;
    }
    EXPECT_EQ(ExitStatusOf(startGame(fresh)), 0);
    expectShippedRecordsOnly(fresh);
}

} // namespace
