/*
 * Checks the score file in both directions: a RecordBook becomes nine lines of text, and many
 * spellings of such text become a RecordBook again or stop with a message. Saving goes through
 * writeScoreFile, loading through loadRecordBook, which fills the shared recordBook(). The tests
 * empty that book before a load whose values they compare, so that old values cannot pass for read
 * ones. A failure is seen as the text that errorReportOf returns, which is empty when the load
 * went well.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/records/record_book.h"
#include "game/records/score_file.h"
#include "support/scratch_folder.h"
#include "game/app/game_state.h"

namespace {

const RecordBook exampleBook{120, -5, 0, 0, "Backflips X", 1, "", 7, 100};
// The exact bytes for exampleBook: names stand in quotes even when empty, numbers stand bare, and
// the ninth line is ended too. Some cases below add text after it to show that reading stops
// there.
const std::string exampleBytes = "120\r\n-5\r\n0\r\n0\r\n\"Backflips X\"\r\n1\r\n\"\"\r\n7\r\n100\r\n";

using ScoreFile = ScratchFolder;

TEST_F(ScoreFile, WritesNineLinesEndedByCarriageReturnAndLineFeed) {
    ResetMachineForTest();
    writeScoreFile(exampleBook);
    EXPECT_EQ(readBytes(scoreFileName), exampleBytes);
}

TEST_F(ScoreFile, ReadsBackWhatItWrote) {
    ResetMachineForTest();
    writeScoreFile(exampleBook);
    recordBook() = {};
    loadRecordBook();
    EXPECT_EQ(recordBook(), exampleBook);
}

struct ReadCase {
    const char* name;
    std::string bytes;
    RecordBook expected;
};

// Rounding goes to the even neighbour, 12.5 to 12 and 13.5 to 14, and comes before the range
// check: -32768.5 gives -32768 and still fits. The Ctrl-Z literal is split after \x1a because a
// hex escape would take the digits that follow as its own.
TEST_F(ScoreFile, ReadsEveryFormOfTheValues) {
    const RecordBook tricks{450, 380, 3, 120, "Backflips X", 2, "Frontflips X", 95, 86};
    const ReadCase cases[] = {
        {"nine lines", "450\r\n380\r\n3\r\n120\r\n\"Backflips X\"\r\n2\r\n\"Frontflips X\"\r\n95\r\n86\r\n", tricks},
        {"one line with commas", "450,380,3,120,\"Backflips X\",2,\"Frontflips X\",95,86\r\n", tricks},
        {"blanks around the digits",
         "  450  \r\n380 \r\n 3\r\n120\r\n\"Backflips X\"\r\n 2 \r\n\"Frontflips X\"\r\n95\r\n   86\r\n", tricks},
        {"numbers separated by blanks", "450 380 3 120\r\n\"Backflips X\"\r\n2\r\n\"Frontflips X\"\r\n95 86", tricks},
        {"names without quotes lose the blanks at their end",
         "450\r\n380\r\n3\r\n120\r\nBackflips X  \r\n2\r\nFrontflips X\r\n95\r\n86\r\n", tricks},
        {"commas inside quotes belong to the name", "0,0,0,0,\"a, b\",0,\" c \",0,0",
         {0, 0, 0, 0, "a, b", 0, " c ", 0, 0}},
        {"a lone line feed goes on with the number and drops out of a name",
         "4\n5\r\n1\r\n2\r\n3\r\nBack\nflips X\r\n4\r\n\"\"\r\n5\r\n6\r\n",
         {45, 1, 2, 3, "Backflips X", 4, "", 5, 6}},
        {"extra lines after the ninth value are never read", exampleBytes + "999999\r\ngarbage\r\n", exampleBook},
        {"Ctrl-Z after the ninth value", exampleBytes + "\x1a" "999999\r\n", exampleBook},
        {"fractions rounded halves to even, words and empty lines 0",
         "12.5\r\n13.5\r\nabc\r\n\r\n\"\"\r\n-0.6\r\n\"\"\r\n2.5e1\r\n32767.4\r\n", {12, 14, 0, 0, "", -1, "", 25, 32767}},
        {"the extremes of the range", "-32768\r\n32767\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n-32768.5\r\n",
         {-32768, 32767, 0, 0, "", 0, "", 0, -32768}},
    };
    for (const ReadCase& c : cases) {
        ResetMachineForTest();
        writeBytes(scoreFileName, c.bytes);
        recordBook() = {};
        EXPECT_EQ(errorReportOf([] { loadRecordBook(); }), "") << c.name;
        EXPECT_EQ(recordBook(), c.expected) << c.name;
    }
}

struct ErrorCase {
    const char* name;
    const char* bytes; // nullptr: no file at all
    const char* message;
};

// Ctrl-Z counts as the end of the file: the six values before it are too few, though more follow.
TEST_F(ScoreFile, StopsTheProgramWhenTheFileCannotBeRead) {
    const ErrorCase cases[] = {
        {"no file", nullptr, "File not found"},
        {"empty file", "", "Input past end of file"},
        {"eight values", "0\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n", "Input past end of file"},
        {"Ctrl-Z before the ninth value", "0\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\x1a\"\"\r\n0\r\n0\r\n",
         "Input past end of file"},
        {"a number above 32767", "32768\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n", "Overflow"},
        {"a number rounding below -32768", "0\r\n-32769\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n", "Overflow"},
        {"a number too large for any integer", "0\r\n0\r\n1e999\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n",
         "Overflow"},
    };
    for (const ErrorCase& c : cases) {
        // Without this a case that has no file would find the one of the case before. A null
        // pointer means no file, "" a file of no bytes, and the two give different messages.
        std::filesystem::remove(scoreFileName);
        if (c.bytes != nullptr) writeBytes(scoreFileName, c.bytes);
        EXPECT_EQ(errorReportOf([] { loadRecordBook(); }), c.message) << c.name;
    }
}

} // namespace
