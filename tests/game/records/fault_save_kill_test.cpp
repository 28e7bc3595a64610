// A save killed at any moment: the score file afterwards always loads, and
// holds either the records before the save or the records after it, whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "game/records/score_file.h"
#include "game/records/pending_files.h"
#include "support/scratch_folder.h"
#include "game/app/game_state.h"
#include "support/test_machine.h"

namespace {

const RecordBook bookA{450, 380, 3, 120, "Backflips X", 2, "Frontflips X", 95, 86};
const RecordBook bookB{-7, 32767, 12, -32768, "Frontflips X", 0, "", 1, 100};

class KilledSave : public ScratchFolder {};

TEST_F(KilledSave, FileHoldsTheOldOrTheNewRecordsWhole) {
    ResetMachineForTest();
    writeBytes(scoreFileName, scoreFileText(bookA));
    std::mt19937 random(20240601);
    // Kills at random moments of a child that saves without end. However fast
    // or slow the disk, the kills go on until both books have been seen on
    // it (at least 500 kills; the delays grow while one book is missing), so
    // that no moment of a save depends on how long a save takes here.
    int maxDelayUs = 6000;
    int sawA = 0, sawB = 0, leftovers = 0;
    for (int kill = 0; kill < 500 || sawA == 0 || sawB == 0; ++kill) {
        ASSERT_LT(kill, 20000) << "the child never saved one of the books";
        if (kill >= 500) maxDelayUs = std::min(maxDelayUs * 2, 2'000'000);
        std::uniform_int_distribution<int> delayUs(0, maxDelayUs);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A save that fails ends the child at once, with its report: it
            // must never go on into the tests (whose clean-up would remove
            // the folder under the parent).
            std::string report = "an exception";
            try {
                report = errorReportOf([] {
                    for (;;) {
                        writeScoreFile(bookB);
                        writeScoreFile(bookA);
                    }
                });
            } catch (const std::exception& e) {
                report = e.what();
            } catch (...) {
            }
            std::fprintf(stderr, "the saving child stopped: %s\n", report.c_str());
            ::_exit(3);
        }
        ::usleep(static_cast<useconds_t>(delayUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Only our SIGKILL may end it: a child that crashed or ended by itself
        // would show a save that failed, not one that was interrupted.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the saving child did not die of the kill: status " << status;
        if (!pendingScoreFiles().empty()) ++leftovers;

        recordBook() = {};
        ASSERT_EQ(errorReportOf(loadRecordBook), "") << "after kill " << kill;
        ASSERT_TRUE(recordBook() == bookA || recordBook() == bookB) << "after kill " << kill;
        ASSERT_EQ(readBytes(scoreFileName), scoreFileText(recordBook())) << "after kill " << kill;
        (recordBook() == bookA ? sawA : sawB)++;
    }
    RecordProperty("killsInsideASave", leftovers);
}

} // namespace
