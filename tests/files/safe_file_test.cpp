// Replacing and creating files: only plain files are replaced (a rename
// over a pipe or a device would put a file in its place), a link is saved
// through, and a file created anew takes its name in the same step as its
// check, so that a name taken is never written over.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "files/odd_paths.h"
#include "files/safe_file.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class SafeFile : public ScratchFolder {};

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

TEST_F(SafeFile, ReplaceLeavesAPipeOrADeviceAsItWas) {
    for (OddPath odd : {OddPath::fifo, OddPath::linkToDevZero}) {
        const std::string name = std::string("odd-") + std::to_string(static_cast<int>(odd));
        MakeOddPath(odd, name);
        EXPECT_EQ(ReplaceFile(name, "picture"), notAPlainFile) << OddPathName(odd);
    }
    EXPECT_TRUE(fs::is_fifo("odd-0"));
    EXPECT_EQ(fs::read_symlink("odd-1"), "/dev/zero");
}

TEST_F(SafeFile, ReplaceGoesThroughALinkAndKeepsTheMode) {
    fs::create_directory("kept");
    writeBytes("kept/target", "old");
    fs::permissions("kept/target", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink("kept/target", "link");
    ASSERT_EQ(ReplaceFile("link", "new"), 0);
    EXPECT_TRUE(fs::is_symlink("link"));
    EXPECT_EQ(readBytes("kept/target"), "new");
    EXPECT_EQ(fs::status("kept/target").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator("kept"), fs::directory_iterator()), 1) << "no pending file left";
}

TEST_F(SafeFile, CreateIfAbsentNeverTouchesWhatIsThere) {
    writeBytes("file", "mine");
    fs::create_symlink("nowhere/at/all", "dangling");
    MakeOddPath(OddPath::fifo, "fifo");
    for (const char* name : {"file", "dangling", "fifo"}) EXPECT_EQ(CreateFileIfAbsent(name, "shipped"), 0) << name;
    EXPECT_EQ(readBytes("file"), "mine");
    EXPECT_EQ(fs::read_symlink("dangling"), "nowhere/at/all");
    EXPECT_TRUE(fs::is_fifo("fifo"));
    ASSERT_EQ(CreateFileIfAbsent("fresh", "shipped"), 0);
    EXPECT_EQ(readBytes("fresh"), "shipped");
}

// A disk that fills at any byte of the first write leaves no file at all,
// so that the next start, with room again, writes it whole.
TEST_F(SafeFile, CreateIfAbsentOnAFullDiskLeavesNoFile) {
    const std::string shipped = "450\r\n380\r\n3\r\n";
    for (size_t taken = 0; taken < shipped.size(); ++taken) {
        bytesBeforeFull = taken;
        EXPECT_EQ(CreateFileIfAbsent("records", shipped, {.write = writeUntilFull}), ENOSPC) << taken;
        EXPECT_FALSE(fs::exists("records")) << taken;
    }
    EXPECT_EQ(CreateFileIfAbsent("records", shipped), 0);
    EXPECT_EQ(readBytes("records"), shipped);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"records", "records.lock"}));
}

TEST_F(SafeFile, CreateNewRefusesATakenNameAndRemovesWhatFailed) {
    writeBytes("taken", "mine");
    fs::create_symlink("nowhere", "dangling");
    EXPECT_EQ(CreateNewFile("taken", "new"), EEXIST);
    EXPECT_EQ(CreateNewFile("dangling", "new"), EEXIST);
    EXPECT_EQ(readBytes("taken"), "mine");
    EXPECT_FALSE(fs::exists("nowhere"));
    bytesBeforeFull = 2;
    EXPECT_EQ(CreateNewFile("half", "picture", {.write = writeUntilFull}), ENOSPC);
    EXPECT_FALSE(fs::exists("half"));
    EXPECT_EQ(CreateNewFile("whole", "picture"), 0);
    EXPECT_EQ(readBytes("whole"), "picture");
}

} // namespace
