// Names that the file cannot put between quotes still survive a save.
#include <gtest/gtest.h>

#include <string>

#include "game/records/record_book.h"
#include "game/records/score_file.h"
#include "support/scratch_folder.h"
#include "game/app/game_state.h"

namespace {

using ScoreNames = ScratchFolder;

TEST_F(ScoreNames, NameHoldingQuotesReadsBackTheSameAfterASave) {
    ResetMachineForTest();
    // A hand-made file whose first name is $ and "" (a lone line feed between
    // them is dropped): found by fuzzing, it used to lose its quotes.
    writeBytes(scoreFileName, "0\r\n0\r\t0\r\n0\r$\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n");
    loadRecordBook();
    const RecordBook loaded = recordBook();
    ASSERT_EQ(loaded.arcadeTrickName, "$\"\"");
    writeScoreFile(loaded);
    recordBook() = {};
    loadRecordBook();
    EXPECT_EQ(recordBook(), loaded);
}

TEST_F(ScoreNames, NameBeginningWithAQuoteOrABlankReadsBackTheSame) {
    ResetMachineForTest();
    // A lone line feed before a field lets it begin with a quote or a blank.
    writeBytes(scoreFileName, "0\r\n0\r\n0\r\n0\r\n\n\"x\r\n0\r\n\n  \"y\"\r\n0\r\n0\r\n");
    loadRecordBook();
    const RecordBook loaded = recordBook();
    ASSERT_EQ(loaded.arcadeTrickName, "\"x");
    ASSERT_EQ(loaded.simTrickName, "  \"y\"");
    writeScoreFile(loaded);
    recordBook() = {};
    loadRecordBook();
    EXPECT_EQ(recordBook(), loaded);
}

TEST_F(ScoreNames, QuotesThatCannotStandBareBecomeApostrophes) {
    ResetMachineForTest();
    const RecordBook book{1, 2, 3, 4, "\"big\", air ", 5, "Backflips X", 6, 7};
    writeScoreFile(book);
    recordBook() = {};
    loadRecordBook();
    RecordBook expected = book;
    expected.arcadeTrickName = "'big', air ";
    EXPECT_EQ(recordBook(), expected);
}

} // namespace
