/*
 * Makes saves fail or meet odd files, and checks that the score file then holds its old bytes or
 * the whole new text, with no pending file beside it. The fixture puts old records in place first;
 * the tests then hinder a save through a false write function, permissions, leftovers or a bad
 * lock, and compare the message and the folder. The last tests call the naming rule, the safe
 * replacement and the error texts directly.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

#include "game/records/score_file.h"
#include "pc/dos_files.h"
#include "files/file_lock.h"
#include "game/records/faulty_disk.h"
#include "game/records/pending_files.h"
#include "support/scratch_folder.h"

namespace {

const std::string oldBytes = "450\r\n380\r\n3\r\n120\r\n\"Backflips X\"\r\n2\r\n\"Frontflips X\"\r\n95\r\n86\r\n";
// Differs from the old records only in the first number, 900 for 450, so both texts are 60 bytes
// long.
const RecordBook newBook{900, 380, 3, 120, "Backflips X", 2, "Frontflips X", 95, 86};

// A disk that takes the first few bytes and then is full.
size_t bytesBeforeFull = 0;
// Keeps to the contract of write: a partial write returns the shorter count, and the call after it
// fails with -1 and errno. With 17 bytes left and 60 asked for, it takes 17, and the next call
// reports ENOSPC.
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
    // The old records are still there, whole, and no half-written file lingers.
    void expectOldFileWhole() {
        EXPECT_EQ(readBytes(scoreFileName), oldBytes);
        EXPECT_EQ(pendingScoreFiles(), std::vector<std::string>{});
    }
};

TEST_F(ScoreSave, DiskFullHalfWayLeavesTheOldRecords) {
    for (size_t taken : {size_t{0}, size_t{1}, size_t{17}, size_t{30}}) {
        // A save uses the counter up, so it is set anew for each one; 0 fails at the first byte,
        // 30 halfway through the 60.
        bytesBeforeFull = taken;
        EXPECT_EQ(errorReportWith({.write = writeUntilFull}, [] { writeScoreFile(newBook); }), "Disk full") << taken;
        expectOldFileWhole();
    }
}

TEST_F(ScoreSave, ReadOnlyFileGivesPermissionDeniedAndStaysUnchanged) {
    // Replacing a file by rename needs write permission on the folder, not on the file, so the
    // refusal has to come from a look at the file's own permissions.
    std::filesystem::permissions(scoreFileName, std::filesystem::perms::owner_read);
    EXPECT_EQ(errorReportOf([] { writeScoreFile(newBook); }), "Permission denied");
    expectOldFileWhole();
}

TEST_F(ScoreSave, ReadOnlyFolderGivesPermissionDeniedAndLeavesTheFile) {
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(errorReportOf([] { writeScoreFile(newBook); }), "Permission denied");
    // Reached even when the check above fails, since EXPECT goes on; without write permission the
    // folder's files could not be deleted later.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    expectOldFileWhole();
}

// Killed saves leave their pending files; the next save clears those away,
// even read-only ones, and leaves alone what only looks like one: the
// pending file of older games, even as a folder, and other players' files.
TEST_F(ScoreSave, LeftoversOfKilledSavesGiveWay) {
    namespace fs = std::filesystem;
    writeBytes("bikehigh.sco.4242.7.new", "half a sa");
    fs::permissions("bikehigh.sco.4242.7.new", fs::perms::owner_read);
    // Process 1 is running on any Unix-like system, and yet this file must go: its name decides,
    // not whether its process lives.
    writeBytes("bikehigh.sco.1.1.new", "");
    fs::create_directory("bikehigh.sco.new");
    writeBytes("bikehigh.sco.notes.new", "mine");
    EXPECT_EQ(errorReportOf([] { writeScoreFile(newBook); }), "");
    EXPECT_EQ(readBytes(scoreFileName), scoreFileText(newBook));
    EXPECT_EQ(pendingScoreFiles(), std::vector<std::string>{});
    EXPECT_TRUE(fs::is_directory("bikehigh.sco.new"));
    EXPECT_EQ(readBytes("bikehigh.sco.notes.new"), "mine");
}

// The lock opened without waiting: a pipe there would otherwise hold the
// first save for ever, waiting for a writer.
TEST_F(ScoreSave, ALockThatIsAPipeADeviceOrAFolderGivesFileAccessDeniedAtOnce) {
    namespace fs = std::filesystem;
    const std::string lock = LockPathOf(scoreFileName);
    const std::function<void()> makeLock[] = {
        [&] { ::mkfifo(lock.c_str(), 0644); },
        [&] { fs::create_symlink("/dev/zero", lock); },
        [&] { fs::create_directory(lock); },
    };
    for (const auto& make : makeLock) {
        make();
        EXPECT_EQ(errorReportOf([] { writeScoreFile(newBook); }), "File access denied");
        expectOldFileWhole();
        fs::remove(lock);
    }
}

// Both numbers must be there and consist of digits, and nothing may stand before the target or
// after the ending; 1..new fails because its count is empty.
TEST(PendingFileName, IsTheTargetThenProcessAndCountThenNew) {
    const struct {
        const char* name;
        bool pending;
    } cases[] = {
        {"bikehigh.sco.123.4.new", true},   {"bikehigh.sco.0.0.new", true},
        {"bikehigh.sco.new", false},        {"bikehigh.sco.123.new", false},
        {"bikehigh.sco.1..new", false},     {"bikehigh.sco..1.new", false},
        {"bikehigh.sco.1.2.3.new", false},  {"bikehigh.sco.a.2.new", false},
        {"bikehigh.sco.1.2.new.x", false},  {"bikehigh.sco.1.2.old", false},
        {"bikehigh.scx.1.2.new", false},    {"xbikehigh.sco.1.2.new", false},
        {"bikehigh.sco.lock", false},       {"bikehigh.sco", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPendingFileName(c.name, "bikehigh.sco"), c.pending) << c.name;
}

TEST_F(ScoreSave, SaveKeepsTheFilesPermissions) {
    // The new bytes arrive in a new file, which would get default permissions, often 0644; the
    // narrower 0600 shows that the old file's are carried over.
    std::filesystem::permissions(scoreFileName, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    FileLock lock;
    ASSERT_EQ(lock.take(scoreFileName), 0);
    ASSERT_EQ(ReplaceFileSafely(scoreFileName, "x", lock), 0);
    EXPECT_EQ(std::filesystem::status(scoreFileName).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(FileErrorMessage, SaysTheReasonInPlainWords) {
    EXPECT_EQ(DosErrorMessage(ENOSPC), "Disk full");
    EXPECT_EQ(DosErrorMessage(EACCES), "Permission denied");
    EXPECT_EQ(DosErrorMessage(EPERM), "Permission denied");
    EXPECT_EQ(DosErrorMessage(EROFS), "Permission denied");
    EXPECT_EQ(DosErrorMessage(ENOENT), "File not found");
    EXPECT_EQ(DosErrorMessage(notAPlainFile), "File access denied");
    // An error without a wording of its own falls back to the system's text.
    EXPECT_EQ(DosErrorMessage(EIO), std::strerror(EIO));
}

} // namespace
