// Whatever stands in the place of the score file, start-up ends at once: a
// pipe, a device or a folder is refused, and a file is read only as far as
// its nine values, so that a huge one costs neither time nor memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "game/records/score_file.h"
#include "support/scratch_folder.h"
#include "game/app/game_state.h"

namespace {

namespace fs = std::filesystem;

// Its nine values take 45 bytes as text, the length that the padding below is reckoned from.
const RecordBook exampleBook{120, -5, 0, 0, "Backflips X", 1, "", 7, 100};

using ScoreFileKinds = ScratchFolder;

TEST_F(ScoreFileKinds, WhatIsNoPlainFileIsRefused) {
    const struct {
        const char* name;
        void (*make)();
    } cases[] = {
        {"a pipe without a writer", [] { ASSERT_EQ(::mkfifo(scoreFileName, 0644), 0); }},
        {"a link to a pipe", [] {
             ASSERT_EQ(::mkfifo("pipe", 0644), 0);
             fs::create_symlink("pipe", scoreFileName);
         }},
        {"a link to an endless device", [] { fs::create_symlink("/dev/zero", scoreFileName); }},
        {"a folder", [] { fs::create_directory(scoreFileName); }},
    };
    for (const auto& c : cases) {
        // Each case puts its own thing under the same name, and mkfifo fails where the name is
        // taken, so the folder is emptied first. remove_all takes away a link itself, not what it
        // leads to.
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        c.make();
        EXPECT_EQ(errorReportOf(loadRecordBook), "File access denied") << c.name;
    }
}

TEST_F(ScoreFileKinds, HugeSparseFileIsTooLarge) {
    const int fd = ::open(scoreFileName, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The shift is done in off_t because 2 << 30 is 2147483648, one more than a 32-bit int holds.
    ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
    ::close(fd);
    EXPECT_EQ(errorReportOf(loadRecordBook), "File too large");
}

// The padding places the end of the values to the byte. Blanks up to the limit minus 45 put the
// last line feed on the last byte within the limit, and the junk after it does no harm. Three
// blanks more push the final 0 and its line end past the limit: 100 would then read as 10, so the
// cut has to be an error, not a wrong record.
TEST_F(ScoreFileKinds, LargeFileLoadsWhileItsValuesLieWithinTheLimit) {
    const std::string values = scoreFileText(exampleBook);
    const std::string longName(scoreFileReadLimit, 'x');
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"values then a long tail", values + std::string(4 * scoreFileReadLimit, '9'), ""},
        {"the ninth value's line end at the limit",
         std::string(scoreFileReadLimit - values.size(), ' ') + values + "junk", ""},
        {"a name running past the limit", "0\r\n0\r\n0\r\n0\r\n\"" + longName + "\"\r\n0\r\n\"\"\r\n0\r\n0\r\n",
         "File too large"},
        {"the ninth number cut by the limit",
         std::string(scoreFileReadLimit - values.size() + 3, ' ') + values,
         "File too large"},
        {"too few values in the first part", std::string(scoreFileReadLimit + 1, ' '), "File too large"},
    };
    for (const auto& c : cases) {
        writeBytes(scoreFileName, c.bytes);
        ResetMachineForTest();
        recordBook() = {};
        EXPECT_EQ(errorReportOf(loadRecordBook), c.message) << c.name;
        if (*c.message == 0) {
            EXPECT_EQ(recordBook(), exampleBook) << c.name;
        }
    }
}

} // namespace
