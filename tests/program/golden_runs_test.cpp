// Golden runs: whole programs played headless from key scripts, in both modes,
// in master mode and with a frame delay, through crashes, round ends and saves.
// Their trace, event log and score file must stay byte for byte what they
// were when the runs were recorded, and their pictures pixel for pixel (the
// bytes of a PNG file change with the compression library's version).
// FARROWICK_UPDATE_GOLDEN=1 records them anew (after a change that is meant
// to change the game).
#include <gtest/gtest.h>

#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "support/test_machine.h"
#else
#include "support/game_process.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "golden_runs.h"
#include "support/png_pixels.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

#ifdef __EMSCRIPTEN__
// The browser's build under Node: no processes, so the program runs in this
// one, as its main would run it. Its pictures are written without libpng,
// so theirs are other bytes of the same pixels: they are not recorded.
constexpr bool recordsPictures = false;
int runProgram(const std::vector<std::string>& args) { return RunGameForTest(args); }
#else
constexpr bool recordsPictures = true;
// Runs the program itself, as a player's shell would, and returns its status;
// what it says on standard error shows with the test's.
int runProgram(const std::vector<std::string>& args) { return ExitStatusOf(StartGameProcess(args, STDERR_FILENO)); }
#endif

class GoldenRuns : public ScratchFolder, public ::testing::WithParamInterface<GoldenRun> {};

TEST_P(GoldenRuns, GiveTheRecordedOutputs) {
    const GoldenRun& run = GetParam();
    const fs::path golden = goldenFolder(run);
    const std::vector<std::string> args = goldenRunArgs(run, folder);
    std::vector<std::string> outputs = {"trace.csv", "events.log", "bikehigh.sco"};
    for (const char* ms : run.shotsMs) outputs.push_back(shotFile(ms));
    ASSERT_EQ(runProgram(args), 0);
    fs::copy_file(folder / "game/bikehigh.sco", folder / "bikehigh.sco");

    const bool update = std::getenv("FARROWICK_UPDATE_GOLDEN") != nullptr;
    for (const std::string& file : outputs) {
        const std::string made = readBytes(folder / file);
        ASSERT_FALSE(made.empty()) << file;
        const bool picture = file.ends_with(".png");
        if (update) {
            if (!picture || recordsPictures) writeBytes(golden / file, made);
            continue;
        }
        if (picture) {
            const std::string difference = pixelDifference(decodePng(made), decodePng(readBytes(golden / file)));
            EXPECT_TRUE(difference.empty()) << run.name << "/" << file << ": " << difference;
        } else {
            EXPECT_TRUE(made == readBytes(golden / file)) << run.name << "/" << file << " differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recorded, GoldenRuns, ::testing::ValuesIn(goldenRuns),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
