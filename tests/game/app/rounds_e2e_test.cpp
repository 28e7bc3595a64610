// Whole rounds played headless from key scripts: the crash, the round end's
// keys, its announcements and saves, and the title screen of the next round.
// The keys are aimed at the ride's frames through its trace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_machine.h"
#include "game/records/record_book.h"
#include "game/records/score_file.h"
#include "support/scratch_folder.h"
#include "game/app/game_state.h"

namespace {

namespace fs = std::filesystem;

struct TraceRow {
    double ms = 0;
    std::string event;
    int height = 0; // rounded down is enough to tell the bike up high
    int rampHeight = 0;
    int climb = 0;
    int score = 0;
    int landedFrontFlips = 0;
    int newBestTrick = 0;
};

struct LogEvent {
    double ms = 0;
    std::string what;
};

struct Outcome {
    int status = 0;
    std::vector<LogEvent> log;
    std::vector<TraceRow> trace;
    std::string scoreFile;

    std::vector<double> modeSets() const {
        std::vector<double> at;
        for (const LogEvent& e : log)
            if (e.what == "mode") at.push_back(e.ms);
        return at;
    }
    double endMs() const { return log.empty() ? -1 : log.back().ms; }
    const TraceRow* firstEvent(const std::string& event, double afterMs = -1) const {
        for (const TraceRow& row : trace)
            if (row.event == event && row.ms > afterMs) return &row;
        return nullptr;
    }
    // The first frame after afterMs in which the bike rises from a ramp.
    double takeOffMs(double afterMs) const {
        for (const TraceRow& row : trace)
            if (row.ms > afterMs && row.climb > 0) return row.ms;
        return -1;
    }
    // The first frame after afterMs in which the bike is as high as the ramp: the keys spin it.
    double upHighMs(double afterMs) const {
        for (const TraceRow& row : trace)
            if (row.ms > afterMs && -row.height >= row.rampHeight) return row.ms;
        return -1;
    }
};

std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ',')) fields.push_back(field);
    return fields;
}

class Rounds : public ScratchFolder {
protected:

    // A game folder with the given records (none: the default file).
    void freshFolder(const RecordBook* book = nullptr) {
        fs::remove_all(folder / "game");
        fs::create_directories(folder / "game");
        if (book) writeBytes(folder / "game" / scoreFileName, scoreFileText(*book));
    }

    Outcome play(const std::vector<std::string>& keys, double untilMs) {
        std::ofstream script(folder / "keys");
        for (const std::string& k : keys) script << k << "\n";
        script.close();
        Outcome out;
        out.status = RunGameForTest({"--headless", "--dir", (folder / "game").string(), "--keys",
                                 (folder / "keys").string(), "--log", (folder / "log").string(),
                                 "--trace", (folder / "trace").string(), "--clock", "1000",
                                 "--until", std::to_string(untilMs)});
        std::stringstream log(readBytes(folder / "log"));
        for (std::string line; std::getline(log, line);) {
            const size_t blank = line.find(' ');
            out.log.push_back({std::stod(line.substr(0, blank)), line.substr(blank + 1)});
        }
        std::stringstream trace(readBytes(folder / "trace"));
        std::string line;
        std::getline(trace, line); // the header
        while (std::getline(trace, line)) {
            const auto f = splitCsv(line);
            if (f.size() < 24) continue;
            out.trace.push_back({std::stod(f[2]), f[4], static_cast<int>(std::stod(f[9])),
                                 std::stoi(f[6]), std::stoi(f[13]), std::stoi(f[18]),
                                 std::stoi(f[21]), std::stoi(f[23])});
        }
        out.scoreFile = readBytes(folder / "game" / scoreFileName);
        return out;
    }

    static std::string key(double ms, const std::string& name) { return std::to_string(ms) + " " + name; }

    // Gas in the air until the bike lands upside down.
    static void addCrash(std::vector<std::string>& keys, double takeOff) {
        for (int k = 0; k < 4; ++k) keys.push_back(key(takeOff + 34 * k, "space"));
    }

    // Keys that choose the mode and crash on the first ramp.
    std::vector<std::string> crashOnFirstRamp(bool simulation) {
        std::vector<std::string> keys;
        if (simulation) keys.push_back(key(400, "down"));
        keys.push_back(key(500, "enter"));
        const Outcome ride = play(keys, 8000);
        addCrash(keys, ride.takeOffMs(0));
        return keys;
    }

    // Keys that choose the mode, land one flip on the first ramp and crash on the second.
    std::vector<std::string> flipThenCrash(bool simulation) {
        std::vector<std::string> start;
        if (simulation) start.push_back(key(400, "down"));
        start.push_back(key(500, "enter"));
        const double upHigh = play(start, 8000).upHighMs(0);
        for (double offset : {-17.0, -8.0, 0.0, 8.0, -25.0}) {
            for (int presses : {6, 5, 7}) {
                std::vector<std::string> keys = start;
                for (int k = 0; k < presses; ++k) keys.push_back(key(upHigh + offset + 17 * k, "space"));
                const Outcome first = play(keys, 30000);
                const TraceRow* landing = first.firstEvent("scored");
                if (!landing || landing->newBestTrick != 1 || first.firstEvent("crash")) continue;
                addCrash(keys, first.takeOffMs(landing->ms));
                return keys;
            }
        }
        ADD_FAILURE() << "no key pattern lands a flip";
        return start;
    }
};

std::vector<std::string> scoreLines(const std::string& file) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < file.size();) {
        const size_t end = file.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.push_back(file.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

RecordBook withHighScores(int16_t arcade, int16_t sim) {
    RecordBook book;
    book.arcadeHighScore = arcade;
    book.simHighScore = sim;
    book.arcadeTrickName = "Frontflips X";
    book.simTrickName = "Backflips X";
    return book;
}

TEST_F(Rounds, CrashWithoutARecordTakesOneKeyAndShowsTheTitleAgain) {
    const RecordBook book = withHighScores(500, 500);
    freshFolder(&book);
    std::vector<std::string> keys = crashOnFirstRamp(false);
    const Outcome probe = play(keys, 30000);
    const TraceRow* crash = probe.firstEvent("crash");
    ASSERT_NE(crash, nullptr);
    // Headless with no key left: the wait after "Press any key..." ends the program.
    const double waitFrom = probe.endMs();
    EXPECT_GT(waitFrom - crash->ms, 5000);
    EXPECT_EQ(probe.modeSets().size(), 1u);

    keys.push_back(key(waitFrom + 500, "x"));
    const Outcome out = play(keys, waitFrom + 3000);
    EXPECT_EQ(out.status, 0);
    ASSERT_EQ(out.modeSets().size(), 2u); // the next round's start-up
    EXPECT_GT(out.modeSets()[1], waitFrom + 500);
    EXPECT_NEAR(out.endMs(), waitFrom + 3000, 17); // the title menu runs until the end
    EXPECT_EQ(out.scoreFile, scoreFileText(book));
}

TEST_F(Rounds, RecordsAreAnnouncedAndSaved) {
    struct Case {
        const char* name;
        bool simulation;
        bool flip;
        RecordBook stored;
        int announcements;
    };
    const Case cases[] = {
        {"best trick only", false, true, withHighScores(30000, 30000), 1},
        {"best trick and high score, arcade", false, true, withHighScores(0, 0), 2},
        {"best trick and high score, simulation", true, true, withHighScores(0, 0), 2},
        {"score equal to the record", false, false, withHighScores(0, 0), 1},
    };
    for (const Case& c : cases) {
        freshFolder(&c.stored);
        std::vector<std::string> keys = c.flip ? flipThenCrash(c.simulation) : crashOnFirstRamp(c.simulation);
        const Outcome probe = play(keys, 60000);
        const TraceRow* crash = probe.firstEvent("crash");
        ASSERT_NE(crash, nullptr) << c.name;
        const double waitFrom = probe.endMs();
        // A key for "Press any key...", then one per announcement; the last is Esc.
        for (int k = 0; k <= c.announcements; ++k)
            keys.push_back(key(waitFrom + 500 + 1000 * k, k == c.announcements ? "esc" : "x"));
        const double until = waitFrom + 1000 * c.announcements + 3000;
        const Outcome out = play(keys, until);
        EXPECT_EQ(out.status, 0) << c.name;
        EXPECT_NEAR(out.endMs(), until, 17) << c.name << ": Esc at an announcement restarts, it does not end";
        // Start-up, each announcement, and the next round's start-up.
        EXPECT_EQ(out.modeSets().size(), static_cast<size_t>(c.announcements + 2)) << c.name;

        // The records the run beat, in the file's lines; trick points and
        // percentage are the run's own and only have to be there.
        std::vector<std::string> want = scoreLines(scoreFileText(c.stored));
        const size_t highScoreLine = c.simulation ? 1 : 0;
        const size_t flipsLine = c.simulation ? 5 : 2;
        const size_t nameLine = c.simulation ? 6 : 4;
        if (c.announcements == 2 || !c.flip) want[highScoreLine] = std::to_string(crash->score);
        const TraceRow* landing = out.firstEvent("scored");
        if (c.flip) {
            ASSERT_NE(landing, nullptr) << c.name;
            ASSERT_GT(landing->landedFrontFlips, 0) << c.name;
            want[flipsLine] = std::to_string(landing->landedFrontFlips);
            want[nameLine] = "\"Frontflips X\"";
        }
        const std::vector<std::string> lines = scoreLines(out.scoreFile);
        ASSERT_EQ(lines.size(), 9u) << c.name;
        for (size_t line : {highScoreLine, flipsLine, nameLine, size_t{1} - highScoreLine})
            EXPECT_EQ(lines[line], want[line]) << c.name << ", line " << line + 1;
        if (c.flip) {
            EXPECT_NE(lines[c.simulation ? 7 : 3], "0") << c.name << ": the trick's points";
        }
        if (c.flip && c.simulation) {
            EXPECT_NE(lines[8], "0") << c.name << ": the landing percentage";
        }
    }
}

TEST_F(Rounds, KeyDuringTheFlamesSkipsTheShatter) {
    const RecordBook book = withHighScores(500, 500);
    freshFolder(&book);
    std::vector<std::string> keys = crashOnFirstRamp(false);
    const Outcome full = play(keys, 30000);
    const TraceRow* crash = full.firstEvent("crash");
    ASSERT_NE(crash, nullptr);
    const double fullWait = full.endMs();

    keys.push_back(key(crash->ms + 1000, "x"));
    const Outcome skipped = play(keys, 30000);
    // Without the shatter's flights and hold the wait comes seconds earlier,
    // and the flames' key did not answer it.
    EXPECT_LT(skipped.endMs(), fullWait - 2500);
    EXPECT_GT(skipped.endMs(), crash->ms + 2000);
    EXPECT_EQ(skipped.modeSets().size(), 1u);

    keys.push_back(key(skipped.endMs() + 500, "x"));
    const Outcome answered = play(keys, fullWait + 3000);
    ASSERT_EQ(answered.modeSets().size(), 2u);
    EXPECT_LT(answered.modeSets()[1], fullWait);
}

} // namespace
