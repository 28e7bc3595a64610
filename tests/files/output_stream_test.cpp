// The outputs written as a run goes: a plain file is made or emptied, a
// device takes the bytes, and a pipe that no program reads is an error at
// once instead of a hang.
#include <gtest/gtest.h>

#include <filesystem>

#include "files/odd_paths.h"
#include "files/output_stream.h"
#include "support/scratch_folder.h"

namespace {

class OutputStream : public ScratchFolder {};

TEST_F(OutputStream, MakesOrEmptiesAPlainFile) {
    writeBytes("log", "an old log, longer than the new one");
    int error = -1;
    std::FILE* out = OpenOutputStream("log", error);
    ASSERT_NE(out, nullptr) << error;
    EXPECT_EQ(error, 0);
    std::fputs("new\n", out);
    EXPECT_EQ(std::fclose(out), 0);
    EXPECT_EQ(readBytes("log"), "new\n");
}

TEST_F(OutputStream, APipeWithNoReaderOrAFolderIsAnErrorAtOnce) {
    MakeOddPath(OddPath::fifo, "fifo");
    MakeOddPath(OddPath::folder, "folder");
    int error = 0;
    EXPECT_EQ(OpenOutputStream("fifo", error), nullptr);
    EXPECT_EQ(error, pipeWithoutReader);
    EXPECT_EQ(OpenOutputStream("folder", error), nullptr);
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(OpenOutputStream("missing/log", error), nullptr);
    EXPECT_EQ(error, ENOENT);
}

TEST_F(OutputStream, ADeviceTakesTheBytes) {
    int error = -1;
    std::FILE* out = OpenOutputStream("/dev/null", error);
    ASSERT_NE(out, nullptr) << error;
    std::fputs("gone\n", out);
    EXPECT_EQ(std::fclose(out), 0);
}

// An output that must not replace a file (a recording): a plain file there,
// empty or not, and through a link too, is kept whole and refused; a new
// name, a link to nothing yet and a device are written.
TEST_F(OutputStream, ThatKeepsAFileRefusesOneThatIsThereAndWritesEverythingElse) {
    writeBytes("old.keys", "300 enter\n");
    writeBytes("empty.keys", "");
    std::filesystem::create_symlink("old.keys", "to-old.keys");
    std::filesystem::create_symlink("made-by-the-write.keys", "to-nothing.keys");
    struct Case {
        const char* path;
        int error;
    };
    for (const Case& c : {Case{"old.keys", EEXIST}, Case{"empty.keys", EEXIST}, Case{"to-old.keys", EEXIST},
                          Case{"new.keys", 0}, Case{"to-nothing.keys", 0}, Case{"/dev/null", 0}}) {
        int error = -1;
        std::FILE* out = OpenOutputStream(c.path, error, ExistingFile::kept);
        EXPECT_EQ(error, c.error) << c.path;
        EXPECT_EQ(out != nullptr, c.error == 0) << c.path;
        if (out != nullptr) {
            std::fputs("mine\n", out);
            EXPECT_EQ(std::fclose(out), 0);
        }
    }
    EXPECT_EQ(readBytes("old.keys"), "300 enter\n");
    EXPECT_EQ(readBytes("empty.keys"), "");
    EXPECT_EQ(readBytes("new.keys"), "mine\n");
    EXPECT_EQ(readBytes("made-by-the-write.keys"), "mine\n");
    MakeOddPath(OddPath::fifo, "fifo");
    int error = 0;
    EXPECT_EQ(OpenOutputStream("fifo", error, ExistingFile::kept), nullptr);
    EXPECT_EQ(error, pipeWithoutReader) << "a pipe is no file to keep: it is refused only for want of a reader";
}

} // namespace
