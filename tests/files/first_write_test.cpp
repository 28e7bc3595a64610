// The first write of a file that games share (the records, when a game
// starts in a new folder): games starting together all find it whole, and a
// kill at any byte of the write leaves no file, or a whole one.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "files/safe_file.h"
#include "support/exit_status.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"
#include "support/write_then_die.h"

namespace {

namespace fs = std::filesystem;

const std::string& shipped = shippedRecords();

class FirstWrite : public ScratchFolder {};

// Each child waits for the start, writes the file when absent and reads it
// back at once, as a game starting does; it ends with 0 when it read it whole.
TEST_F(FirstWrite, GamesStartingTogetherAllFindTheFileWhole) {
    constexpr int rounds = 20, games = 64;
    for (int round = 0; round < rounds; ++round) {
        const std::string file = "records-" + std::to_string(round);
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        std::vector<pid_t> children;
        for (int game = 0; game < games; ++game) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::close(start[1]);
                char go = 0;
                (void)!::read(start[0], &go, 1); // returns when the parent closes its end
                if (CreateFileIfAbsent(file, shipped) != 0) ::_exit(2);
                std::string bytes;
                bool more = false;
                ::_exit(ReadBoundedFile(file, bytes, 1024, more) == 0 && bytes == shipped ? 0 : 1);
            }
            children.push_back(child);
        }
        ::close(start[0]);
        ::close(start[1]); // all go at once
        int failed = 0;
        for (pid_t child : children) failed += ExitStatusOf(child) != 0;
        ASSERT_EQ(failed, 0) << "round " << round << ": games that found no whole file";
        EXPECT_EQ(readBytes(file), shipped);
    }
}

TEST_F(FirstWrite, KillAtAnyByteLeavesNoFileAndTheNextStartWritesItWhole) {
    for (size_t taken = 0; taken < shipped.size(); ++taken) {
        const FileOperations killed = OperationsKilledAfter(taken);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(CreateFileIfAbsent("records", shipped, killed));
        ASSERT_EQ(ExitStatusOf(child), 128 + SIGKILL) << taken;
        EXPECT_FALSE(fs::exists("records")) << taken;
    }
    ASSERT_EQ(CreateFileIfAbsent("records", shipped), 0);
    EXPECT_EQ(readBytes("records"), shipped);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left.size(), 2u) << "the killed writes' pending files are cleared away";
}

} // namespace
