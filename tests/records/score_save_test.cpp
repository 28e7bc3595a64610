/*
 * These tests break a save of the score file in several ways and check that the records on disk
 * stay whole. Each starts from a scratch folder already holding the old records, then saves a book
 * that differs in its first value. Failure is read as the error report the save ends with, and the
 * folder is then checked for the old bytes and for a pending file left behind. Short writes come
 * from a replaced write function, whose remaining byte budget is shared state set before each
 * save.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <string>

#include "records/score_file.h"
#include "pc/dos_files.h"
#include "support/scratch_folder.h"

namespace {

const std::string oldBytes = "450\r\n380\r\n3\r\n120\r\n\"Backflips X\"\r\n2\r\n\"Frontflips X\"\r\n95\r\n86\r\n";
const RecordBook newBook{900, 380, 3, 120, "Backflips X", 2, "Frontflips X", 95, 86};

// A disk that takes the first few bytes and then is full.
size_t bytesBeforeFull = 0;
// Gives a short write first and fails afterwards: with 17 bytes left, a longer write returns 17,
// and the next call returns -1 with ENOSPC.
ssize_t writeUntilFull(int fd, const void* data, size_t size) {
    if (bytesBeforeFull == 0) {
        errno = ENOSPC;
        return -1;
    }
    const size_t n = size < bytesBeforeFull ? size : bytesBeforeFull;
    bytesBeforeFull -= n;
    return ::write(fd, data, n);
}

class ScoreSave : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        writeBytes(scoreFileName, oldBytes);
    }
    void TearDown() override {
        // The write function is global, so it is put back here or later tests would still write to
        // the full disk.
        dosWriteFunction = ::write;
        ScratchFolder::TearDown();
    }
    // The old records are still there, whole, and no half-written file lingers.
    void expectOldFileWhole() {
        EXPECT_EQ(readBytes(scoreFileName), oldBytes);
        EXPECT_FALSE(std::filesystem::exists(PendingReplacementPath(scoreFileName)));
    }
};

TEST_F(ScoreSave, DiskFullHalfWayLeavesTheOldRecords) {
    for (size_t taken : {size_t{0}, size_t{1}, size_t{17}, size_t{30}}) {
        // Set anew each round, because the round before may have used the budget up.
        bytesBeforeFull = taken;
        dosWriteFunction = writeUntilFull;
        EXPECT_EQ(errorReportOf([] { writeScoreFile(newBook); }), "Disk full") << taken;
        expectOldFileWhole();
    }
}

TEST_F(ScoreSave, ReadOnlyFileGivesPermissionDeniedAndStaysUnchanged) {
    std::filesystem::permissions(scoreFileName, std::filesystem::perms::owner_read);
    EXPECT_EQ(errorReportOf([] { writeScoreFile(newBook); }), "Permission denied");
    expectOldFileWhole();
}

TEST_F(ScoreSave, ReadOnlyFolderGivesPermissionDeniedAndLeavesTheFile) {
    // Read and search rights remain, so the old file can still be opened, but no new file can be
    // created beside it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(errorReportOf([] { writeScoreFile(newBook); }), "Permission denied");
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    expectOldFileWhole();
}

TEST_F(ScoreSave, LeftoverOfAKilledSaveIsOverwritten) {
    writeBytes(PendingReplacementPath(scoreFileName), "half a sa");
    // Being read-only, the leftover cannot simply be opened for writing by an ordinary user.
    std::filesystem::permissions(PendingReplacementPath(scoreFileName), std::filesystem::perms::owner_read);
    EXPECT_EQ(errorReportOf([] { writeScoreFile(newBook); }), "");
    EXPECT_EQ(readBytes(scoreFileName), scoreFileText(newBook));
    EXPECT_FALSE(std::filesystem::exists(PendingReplacementPath(scoreFileName)));
}

TEST_F(ScoreSave, SaveKeepsTheFilesPermissions) {
    std::filesystem::permissions(scoreFileName, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_EQ(ReplaceDosFile(scoreFileName, "x"), 0);
    EXPECT_EQ(std::filesystem::status(scoreFileName).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(FileErrorMessage, SaysTheReasonInPlainWords) {
    EXPECT_EQ(DosErrorMessage(ENOSPC), "Disk full");
    EXPECT_EQ(DosErrorMessage(EACCES), "Permission denied");
    EXPECT_EQ(DosErrorMessage(EPERM), "Permission denied");
    EXPECT_EQ(DosErrorMessage(EROFS), "Permission denied");
    EXPECT_EQ(DosErrorMessage(ENOENT), "File not found");
    // An error without wording of its own falls back to the system's text.
    EXPECT_EQ(DosErrorMessage(EIO), std::strerror(EIO));
}

} // namespace
