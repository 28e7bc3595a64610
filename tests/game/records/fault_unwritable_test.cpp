// Saves the system refuses: folders and files the player may not write, a
// file-size limit that stops the write half way, and a disk that fails in
// every way the writer's seam can fake. Each gives the error report with the
// reason and leaves the old file as it was, with no half-written file beside it.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "game/records/score_file.h"
#include "pc/dos_files.h"
#include "game/records/faulty_disk.h"
#include "game/records/pending_files.h"
#include "support/scratch_folder.h"
#include "support/unprivileged_child.h"

namespace {

namespace fs = std::filesystem;

const RecordBook oldBook{450, 380, 3, 120, "Backflips X", 2, "Frontflips X", 95, 86};
const RecordBook newBook{900, 380, 3, 120, "Backflips X", 2, "Frontflips X", 95, 86};

// Runs the save in a child process and returns its error report. When the
// tests run as root (whom permission bits do not stop), the child first
// becomes an unprivileged user, so that the system itself refuses the write.
std::string saveInChild(const std::function<void()>& prepareChild = {}) {
    return TextFromUnprivilegedChild([&] {
        if (prepareChild) prepareChild();
        return errorReportOf([] { writeScoreFile(newBook); });
    });
}

class RefusedSave : public ScratchFolder {
protected:
    void SetUp() override {
        ScratchFolder::SetUp();
        writeBytes(scoreFileName, scoreFileText(oldBook));
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all);
        ScratchFolder::TearDown();
    }
    void expectOldFileWhole() {
        EXPECT_EQ(readBytes(folder / scoreFileName), scoreFileText(oldBook));
        EXPECT_EQ(pendingScoreFiles(folder), std::vector<std::string>{});
    }
    // Bits that let everyone in; as root the child is not the owner and may
    // not write anyway, as a user the owner's write bit is dropped.
    void setModes(fs::perms folderMode, fs::perms fileMode) {
        if (::geteuid() != 0) {
            folderMode &= ~fs::perms::owner_write;
            fileMode &= ~fs::perms::owner_write;
        }
        fs::permissions(folder / scoreFileName, fileMode);
        fs::permissions(folder, folderMode);
    }
};

const fs::perms everyoneReads = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec;
const fs::perms everyoneWrites = fs::perms::all;

TEST_F(RefusedSave, FolderOfAnotherOwnerGivesPermissionDenied) {
    setModes(everyoneReads, fs::perms::all);
    EXPECT_EQ(saveInChild(), "Permission denied");
    expectOldFileWhole();
}

TEST_F(RefusedSave, FileOfAnotherOwnerGivesPermissionDenied) {
    setModes(everyoneWrites, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
    EXPECT_EQ(saveInChild(), "Permission denied");
    expectOldFileWhole();
}

TEST_F(RefusedSave, FileSizeLimitStopsTheWriteHalfWay) {
    fs::permissions(folder, everyoneWrites);
    fs::permissions(folder / scoreFileName, everyoneWrites);
    const std::string report = saveInChild([] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{20, 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(report, DosErrorMessage(EFBIG));
    expectOldFileWhole();
}

// The seam: a disk that takes a number of bytes and then fails with an error.
size_t bytesBeforeFailure = 0;
int failureErrno = 0;
ssize_t failingWrite(int fd, const void* data, size_t size) {
    if (bytesBeforeFailure == 0) {
        if (failureErrno == 0) return 0; // takes nothing and says no more
        errno = failureErrno;
        return -1;
    }
    const size_t n = std::min(size, bytesBeforeFailure);
    bytesBeforeFailure -= n;
    return ::write(fd, data, n);
}

TEST_F(RefusedSave, DiskFailingAtEveryByteLeavesTheOldRecords) {
    const size_t length = scoreFileText(newBook).size();
    const struct {
        int error;
        std::string message;
    } failures[] = {{ENOSPC, "Disk full"}, {EDQUOT, "Disk full"}, {0, "Disk full"}, {EIO, std::strerror(EIO)}};
    for (const auto& failure : failures) {
        for (size_t taken = 0; taken < length; ++taken) {
            bytesBeforeFailure = taken;
            failureErrno = failure.error;
            EXPECT_EQ(errorReportWith({.write = failingWrite}, [] { writeScoreFile(newBook); }), failure.message)
                << "errno " << failure.error << " after " << taken << " bytes";
            expectOldFileWhole();
        }
    }
}

// Writes that take one byte at a time, and that are interrupted before each
// byte: the save still completes, whole.
bool interruptNext = false;
ssize_t dribblingWrite(int fd, const void* data, size_t) {
    interruptNext = !interruptNext;
    if (interruptNext) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, 1);
}

TEST_F(RefusedSave, InterruptedAndShortWritesStillSaveWhole) {
    EXPECT_EQ(errorReportWith({.write = dribblingWrite}, [] { writeScoreFile(newBook); }), "");
    EXPECT_EQ(readBytes(folder / scoreFileName), scoreFileText(newBook));
    EXPECT_EQ(pendingScoreFiles(folder), std::vector<std::string>{});
}

} // namespace
