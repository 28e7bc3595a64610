// The outputs written as a run goes: a plain file is made or emptied, a
// device takes the bytes, and a pipe that no program reads is an error at
// once instead of a hang.
#include <gtest/gtest.h>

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

} // namespace
