// The frame trace: its line format, and whole headless runs that repeat exactly.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_machine.h"
#include "game/ride/ride_trace.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"
#include "ride_fixture.h"
#include "game/app/game_state.h"

namespace {

// Checks the text of single trace lines, then plays whole scripted games and reads their traces
// back. splitCsv and linesOf take the trace apart for both kinds of test. HeadlessRun gives each
// run its own folder with the same score file and key script, so two runs can be compared file by
// file. The trace itself then shows how runs and frames are numbered, also across a crash and
// restart.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline gives no cell after a final comma, so "a," would lose its empty last cell without
    // this.
    if (!line.empty() && line.back() == ',') cells.emplace_back();
    return cells;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    // A newline at the very end adds no empty line, so the number of lines is the header plus the
    // frames.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class RideTrace : public RideFixture {};

TEST_F(RideTrace, LineHoldsTheFrameInShortestExactForm) {
    ride().rampX = 695;
    ride().rampHeight = 50;
    // Floats are written with the fewest digits that read back to the same value. Near 389
    // neighbouring floats lie about 0.00003 apart, so "389.239" is enough for 389.239013671875.
    ride().speed = 40.68529510498046875f;
    ride().pitch = -35;
    ride().height = float(-50.0 - 1.0 / 3.0);
    ride().flipAngle = 0.1f;
    ride().frontSpin = 389.239013671875f;
    ride().climb = -2;
    ride().score = -150;
    ride().newBestTrick = 1;
    ride().frameKey = " ";
    const std::vector<std::string> cells = splitCsv(rideTraceLine(2, 17, LandingResult::scored));
    const std::vector<std::string> header = splitCsv(rideTraceHeader());
    ASSERT_EQ(cells.size(), 24u);
    ASSERT_EQ(header.size(), 24u);
    EXPECT_EQ(header[0], "run");
    EXPECT_EQ(header[23], "newBestTrick");
    EXPECT_EQ(cells[0], "2");
    EXPECT_EQ(cells[1], "17");
    EXPECT_EQ(cells[2], "0.000");
    EXPECT_EQ(cells[3], "space");
    EXPECT_EQ(cells[4], "scored");
    EXPECT_EQ(cells[5], "695");
    EXPECT_EQ(cells[7], "40.685295");
    EXPECT_EQ(cells[8], "-35");
    // This value has no short decimal form, so the test reads the cell back and compares it
    // instead of spelling out the digits.
    EXPECT_EQ(std::stof(cells[9]), ride().height);
    EXPECT_EQ(cells[10], "0.1");
    EXPECT_EQ(cells[11], "389.239");
    EXPECT_EQ(cells[12], "0");
    EXPECT_EQ(cells[13], "-2");
    EXPECT_EQ(cells[18], "-150");
    EXPECT_EQ(cells[23], "1");

    // A comma typed as a key is quoted in the trace. splitCsv knows nothing of quotes and would
    // cut it in two, so the whole line is searched.
    ride().frameKey = ",";
    EXPECT_NE(rideTraceLine(1, 1, LandingResult::none).find(",\",\","), std::string::npos);
    ride().frameKey.clear();
    EXPECT_EQ(splitCsv(rideTraceLine(1, 1, LandingResult::none))[3], "");
}

// A whole program run headless in a scratch folder with the game's score file.
class HeadlessRun : public ScratchFolder {
protected:
    void SetUp() override {
        // The base class has to prepare the folder before the script can be written into it.
        ScratchFolder::SetUp();
        writeBytes(folder / "keys.txt", "400 enter\n"
                                        "2500 space\n2600 space\n2700 space\n"
                                        "9000 space\n9100 space\n9200 b\n9300 space\n"
                                        "15000 ~\n"
                                        "20000 esc\n");
    }
    // Runs the program once in its own folder; returns the exit status.
    int runIn(const std::string& sub, const std::string& keys = "keys.txt") {
        const std::filesystem::path dir = folder / sub;
        std::filesystem::create_directories(dir);
        // Every run starts from the same records, since a game may change the file in its folder.
        writeBytes(dir / "bikehigh.sco", shippedRecords());
        // The trace, log and picture have relative names and land in the current folder, so the
        // run must start inside its own one.
        std::filesystem::current_path(dir);
        // The scripts press Esc at 20000 or 16000, well before the limit of 60000, and the picture
        // at 12000 comes before either.
        const int status = RunGameForTest({"--headless", "--clock", "43200", "--keys", (folder / keys).string(), "--trace",
                                       "trace.csv", "--log", "events.log", "--shot", "12000:shot.png",
                                       "--until", "60000"});
        std::filesystem::current_path(folder);
        return status;
    }
};

TEST_F(HeadlessRun, SameScriptSameTraceLogAndPicture) {
    ASSERT_EQ(runIn("first"), 0);
    ASSERT_EQ(runIn("second"), 0);
    for (const char* file : {"trace.csv", "events.log", "shot.png"}) {
        const std::string first = readBytes(folder / "first" / file);
        // Two files that are both empty would compare as equal, so this is checked first.
        EXPECT_FALSE(first.empty()) << file;
        EXPECT_TRUE(first == readBytes(folder / "second" / file)) << file;
    }

    const std::vector<std::string> lines = linesOf(readBytes(folder / "first" / "trace.csv"));
    ASSERT_GT(lines.size(), 100u);
    EXPECT_EQ(lines[0], rideTraceHeader());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), rideTraceHeader()), 1);
    // Starting below 0 lets a first frame at 0.000 pass, and after that the time must grow with
    // every line.
    double lastMs = -1;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = splitCsv(lines[i]);
        ASSERT_EQ(cells.size(), 24u) << lines[i];
        EXPECT_EQ(cells[0], "1");
        // The header takes index 0, so the line index equals the frame number, which starts at 1.
        EXPECT_EQ(cells[1], std::to_string(i));
        EXPECT_GT(std::stod(cells[2]), lastMs);
        lastMs = std::stod(cells[2]);
    }
    const std::string all = readBytes(folder / "first" / "trace.csv");
    EXPECT_NE(all.find(",space,"), std::string::npos);
    EXPECT_NE(all.find(",~,"), std::string::npos);
    EXPECT_NE(all.find(",esc,"), std::string::npos);
}

TEST_F(HeadlessRun, RunsCountAcrossTheRestartAfterACrash) {
    {
        // The inner block closes the stream, so the script is fully on disk before the program
        // reads it.
        std::ofstream script(folder / "crash.txt");
        script << "400 enter\n";
        // Nine presses 50 ms apart.
        for (int ms = 3000; ms <= 3400; ms += 50) script << ms << " space\n"; // spun over
        for (int ms = 8000; ms <= 13000; ms += 500) script << ms << " enter\n"; // through the round end
        script << "16000 esc\n";
    }
    ASSERT_EQ(runIn("crash", "crash.txt"), 0);
    const std::vector<std::string> lines = linesOf(readBytes(folder / "crash" / "trace.csv"));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), rideTraceHeader()), 1);
    int crashes = 0;
    std::string lastRun = "1";
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> cells = splitCsv(lines[i]);
        if (cells[4] == "crash") {
            ++crashes;
            EXPECT_EQ(cells[3], ""); // the crash frame takes no key
            // A crash on the last line would mean that no restart followed, and the next line
            // could not be read.
            ASSERT_LT(i + 1, lines.size());
            const std::vector<std::string> next = splitCsv(lines[i + 1]);
            // The restart raises the run number and begins the frame count again at 1.
            EXPECT_EQ(next[0], "2");
            EXPECT_EQ(next[1], "1");
        }
        lastRun = cells[0];
    }
    EXPECT_EQ(crashes, 1);
    EXPECT_EQ(lastRun, "2");
}

} // namespace
