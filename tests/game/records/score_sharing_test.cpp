// Games that share a folder: each save reads the file again under the lock and
// changes only the records its round still beats there, so that neither
// player's record is lost and no record goes backwards. A game alone saves
// what it always saved.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

#include "files/safe_file.h"
#include "files/file_lock.h"
#include "game/records/faulty_disk.h"
#include "game/records/pending_files.h"
#include "game/records/score_file.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

const RecordBook startBook{100, 200, 2, 50, "Backflips X", 2, "Frontflips X", 60, 80};

RecordBook with(RecordBook book, void (*change)(RecordBook&)) {
    change(book);
    return book;
}

struct SharedCase {
    const char* name;
    std::optional<RecordBook> otherSave; // what another game saved after this one started; none: alone
    RecordBook image;                    // what this game's round end saves
    ScoreSave save;
    RecordBook expected;
};

class SharedFolder : public ScratchFolder {};

TEST_F(SharedFolder, SaveKeepsTheOtherGamesRecordsAndBeatsOnlyWhatItStillBeats) {
    const RecordBook otherArcadeHigh = with(startBook, [](RecordBook& b) { b.arcadeHighScore = 300; });
    const RecordBook otherSimTrick = with(startBook, [](RecordBook& b) {
        b.simTrickFlips = 3;
        b.simTrickName = "Backflips X";
        b.simTrickPoints = 90;
        b.simTrickPercent = 90;
    });
    const RecordBook arcadeScore150 = with(startBook, [](RecordBook& b) { b.arcadeHighScore = 150; });
    const RecordBook arcadeTrick4 = with(startBook, [](RecordBook& b) {
        b.arcadeTrickFlips = 4;
        b.arcadeTrickPoints = 77;
        b.arcadeTrickName = "Frontflips X";
    });
    const RecordBook otherArcadeTrick5 = with(startBook, [](RecordBook& b) {
        b.arcadeTrickFlips = 5;
        b.arcadeTrickPoints = 99;
    });
    const auto simTrick4At = [](int16_t percent) {
        RecordBook b = startBook;
        b.simTrickFlips = 4;
        b.simTrickName = "Backflips X";
        b.simTrickPoints = 70;
        b.simTrickPercent = percent;
        return b;
    };
    const ScoreSave arcadeHigh{.highScore = true};
    const ScoreSave arcadeTrick{.bestTrick = true};
    const ScoreSave simTrick{.simulation = true, .bestTrick = true};
    const ScoreSave simBoth{.simulation = true, .highScore = true, .bestTrick = true};

    const SharedCase cases[] = {
        {"a higher score saved by the other game stays", otherArcadeHigh, arcadeScore150, arcadeHigh, otherArcadeHigh},
        {"the other game's trick of the other mode stays beside the new score", otherSimTrick, arcadeScore150,
         arcadeHigh, with(otherSimTrick, [](RecordBook& b) { b.arcadeHighScore = 150; })},
        {"a trick of more flips saved by the other game stays", otherArcadeTrick5, arcadeTrick4, arcadeTrick,
         otherArcadeTrick5},
        {"a trick still better goes in whole beside the other game's score", otherArcadeHigh, arcadeTrick4,
         arcadeTrick, with(arcadeTrick4, [](RecordBook& b) { b.arcadeHighScore = 300; })},
        {"a Simulation trick at exactly half the file's percentage does not beat it", otherSimTrick, simTrick4At(45),
         simTrick, otherSimTrick},
        {"a Simulation trick above half the file's percentage beats it", otherSimTrick, simTrick4At(46), simTrick,
         simTrick4At(46)},
        {"of a high-score save with a trick, only the trick still beats", otherSimTrick,
         with(simTrick4At(60), [](RecordBook& b) { b.simHighScore = 150; }), simBoth,
         with(simTrick4At(60), [](RecordBook& b) { b.simHighScore = 200; })},
        // Two tricks in one run: the second beat the first, not the file's
        // 80 per cent; the round's records go in as they always did.
        {"alone in the folder the image is saved as it is", std::nullopt, simTrick4At(30), simTrick,
         simTrick4At(30)},
    };
    for (const SharedCase& c : cases) {
        writeBytes(scoreFileName, scoreFileText(startBook));
        ResetMachineForTest();
        loadRecordBook();
        if (c.otherSave) writeBytes(scoreFileName, scoreFileText(*c.otherSave));
        EXPECT_EQ(errorReportOf([&] { writeScoreFile(c.image, c.save); }), "") << c.name;
        EXPECT_EQ(readBytes(scoreFileName), scoreFileText(c.expected)) << c.name;
    }
}

// A round end that saves twice (a best trick, then a high score) after the
// other game saved in between: the second save merges again, for the round's
// own records still lack what the other game saved.
TEST_F(SharedFolder, SecondSaveOfARoundKeepsWhatTheOtherGameSaved) {
    writeBytes(scoreFileName, scoreFileText(startBook));
    ResetMachineForTest();
    loadRecordBook();
    const RecordBook otherArcadeHigh = with(startBook, [](RecordBook& b) { b.arcadeHighScore = 300; });
    writeBytes(scoreFileName, scoreFileText(otherArcadeHigh));
    RecordBook round = startBook;
    round.simTrickFlips = 4;
    round.simTrickName = "Backflips X";
    round.simTrickPoints = 70;
    round.simTrickPercent = 60;
    EXPECT_EQ(errorReportOf([&] { writeScoreFile(round, {.simulation = true, .bestTrick = true}); }), "");
    round.simHighScore = 250;
    EXPECT_EQ(errorReportOf([&] {
                  writeScoreFile(round, {.simulation = true, .highScore = true, .bestTrick = true});
              }),
              "");
    RecordBook expected = round;
    expected.arcadeHighScore = 300;
    EXPECT_EQ(readBytes(scoreFileName), scoreFileText(expected));
}

TEST_F(SharedFolder, FileThatNoLongerReadsGetsTheImage) {
    const RecordBook image{150, 200, 2, 50, "Backflips X", 2, "Frontflips X", 60, 80};
    for (const char* bytes : {"", "1\r\n2\r\n", "99999\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n"}) {
        writeBytes(scoreFileName, scoreFileText(startBook));
        ResetMachineForTest();
        loadRecordBook();
        writeBytes(scoreFileName, bytes);
        EXPECT_EQ(errorReportOf([&] { writeScoreFile(image, {.highScore = true}); }), "") << bytes;
        EXPECT_EQ(readBytes(scoreFileName), scoreFileText(image)) << bytes;
    }
}

// What the writer's seam sees of the folder while the new bytes go out.
bool lockFreeDuringWrite = true;
std::vector<std::string> pendingDuringWrite;
ssize_t watchingWrite(int fd, const void* data, size_t size) {
    const int other = ::open(LockPathOf(scoreFileName).c_str(), O_RDONLY | O_CLOEXEC);
    lockFreeDuringWrite = other < 0 || ::flock(other, LOCK_EX | LOCK_NB) == 0;
    if (other >= 0) ::close(other);
    pendingDuringWrite = pendingScoreFiles();
    return ::write(fd, data, size);
}

TEST_F(SharedFolder, SaveHoldsTheLockAndWritesAPendingFileOfItsOwn) {
    writeBytes(scoreFileName, scoreFileText(startBook));
    const FileOperations watching{.write = watchingWrite};
    for (int save = 0; save < 2; ++save) {
        ASSERT_EQ(errorReportWith(watching, [] { writeScoreFile(startBook, {.highScore = true}); }), "");
        EXPECT_FALSE(lockFreeDuringWrite);
        ASSERT_EQ(pendingDuringWrite.size(), 1u);
        EXPECT_TRUE(pendingDuringWrite[0].starts_with("bikehigh.sco." + std::to_string(::getpid()) + "."))
            << pendingDuringWrite[0];
    }
    // Every save its own name; afterwards none is left and the lock is free.
    const std::string second = pendingDuringWrite[0];
    ASSERT_EQ(errorReportWith(watching, [] { writeScoreFile(startBook, {.highScore = true}); }), "");
    EXPECT_NE(pendingDuringWrite[0], second);
    EXPECT_EQ(pendingScoreFiles(), std::vector<std::string>{});
    const int lock = ::open(LockPathOf(scoreFileName).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
    ::close(lock);
}

// Records kept in a synced folder through a link: the save goes to the file
// the link leads to, with its pending file and lock beside it, and the link
// stays a link.
TEST_F(SharedFolder, SaveThroughALinkReplacesTheFileItLeadsTo) {
    fs::create_directories("synced/records");
    writeBytes("synced/records/farrowick.sco", scoreFileText(startBook));
    fs::create_directory("game");
    fs::create_symlink("../synced/records/farrowick.sco", "game/bikehigh.sco");
    fs::current_path("game");
    const FileOperations listing{.write = [](int fd, const void* data, size_t size) {
        pendingDuringWrite.clear();
        for (const auto& entry : fs::directory_iterator("../synced/records"))
            pendingDuringWrite.push_back(entry.path().filename().string());
        return ::write(fd, data, size);
    }};
    const RecordBook image = with(startBook, [](RecordBook& b) { b.arcadeHighScore = 900; });
    EXPECT_EQ(errorReportWith(listing, [&] { writeScoreFile(image, {.highScore = true}); }), "");
    EXPECT_TRUE(fs::is_symlink(scoreFileName));
    EXPECT_EQ(readBytes(scoreFileName), scoreFileText(image));
    EXPECT_EQ(fs::read_symlink(scoreFileName), "../synced/records/farrowick.sco");
    std::sort(pendingDuringWrite.begin(), pendingDuringWrite.end());
    ASSERT_EQ(pendingDuringWrite.size(), 3u);
    EXPECT_EQ(pendingDuringWrite[0], "farrowick.sco");
    EXPECT_TRUE(IsPendingFileName(pendingDuringWrite[1], "farrowick.sco")) << pendingDuringWrite[1];
    EXPECT_EQ(pendingDuringWrite[2], "farrowick.sco.lock");
    EXPECT_EQ(pendingScoreFiles(), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists("bikehigh.sco.lock"));
    fs::current_path(folder);
}

TEST_F(SharedFolder, LinkThatLeadsNowhereGivesFileNotFound) {
    fs::create_symlink("missing/records.sco", scoreFileName);
    EXPECT_EQ(errorReportOf([] { writeScoreFile(startBook, {.highScore = true}); }), "File not found");
    EXPECT_TRUE(fs::is_symlink(scoreFileName));
}

} // namespace
