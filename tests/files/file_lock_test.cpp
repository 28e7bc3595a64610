// The lock of a save is opened without blocking, so that a pipe, a device
// or a folder at the lock's path gives an error at once instead of a wait
// for ever, and the file it guards is left as it was.
#include <gtest/gtest.h>

#include "files/file_lock.h"
#include "files/safe_file.h"
#include "files/odd_paths.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class Lock : public ScratchFolder {};

TEST_F(Lock, APipeADeviceOrAFolderAtItsPathIsRefusedAtOnce) {
    for (OddPath odd : oddPaths) {
        const std::string file = std::string("records-") + std::to_string(static_cast<int>(odd));
        MakeOddPath(odd, LockPathOf(file));
        FileLock lock;
        EXPECT_EQ(lock.take(file), notAPlainFile) << OddPathName(odd);
        EXPECT_FALSE(lock.held()) << OddPathName(odd);
        writeBytes(file, "kept");
        EXPECT_EQ(ReplaceFileSafely(file, "new", lock), ENOLCK) << OddPathName(odd);
        EXPECT_EQ(readBytes(file), "kept") << OddPathName(odd);
    }
    EXPECT_TRUE(fs::is_fifo(LockPathOf("records-0"))) << "what was there stays";
}

} // namespace
