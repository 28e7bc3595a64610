// A save killed at any moment: the score file afterwards always loads, and
// holds either the records before the save or the records after it, whole.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "records/score_file.h"
#include "pc/dos_files.h"
#include "support/scratch_folder.h"

namespace {

const RecordBook bookA{450, 380, 3, 120, "Backflips X", 2, "Frontflips X", 95, 86};
const RecordBook bookB{-7, 32767, 12, -32768, "Frontflips X", 0, "", 1, 100};

class KilledSave : public ScratchFolder {};

TEST_F(KilledSave, FileHoldsTheOldOrTheNewRecordsWhole) {
    writeBytes(scoreFileName, scoreFileText(bookA));
    std::mt19937 random(20240601);
    // Long enough to cover several saves (each flushes to the disk), short
    // enough that most kills land inside one.
    std::uniform_int_distribution<int> delayUs(0, 6000);
    int sawA = 0, sawB = 0, leftovers = 0;
    for (int kill = 0; kill < 500; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                writeScoreFile(bookB);
                writeScoreFile(bookA);
            }
        }
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself: " << status;
        if (std::filesystem::exists(PendingReplacementPath(scoreFileName))) ++leftovers;

        recordBook = {};
        ASSERT_EQ(errorReportOf(loadRecordBook), "") << "after kill " << kill;
        ASSERT_TRUE(recordBook == bookA || recordBook == bookB) << "after kill " << kill;
        ASSERT_EQ(readBytes(scoreFileName), scoreFileText(recordBook)) << "after kill " << kill;
        (recordBook == bookA ? sawA : sawB)++;
    }
    // Both books must have been on the disk at some kill, or the child never saved.
    EXPECT_GT(sawA, 0);
    EXPECT_GT(sawB, 0);
    RecordProperty("killsInsideASave", leftovers);
}

} // namespace
