// Golden runs: whole programs played headless from key scripts, in both modes,
// in master mode and with a frame delay, through crashes, round ends and saves.
// Their trace, event log and score file must stay byte for byte what they
// were when the runs were recorded, and their pictures pixel for pixel (the
// bytes of a PNG file change with the compression library's version).
// FARROWICK_UPDATE_GOLDEN=1 records them anew (after a change that is meant
// to change the game).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "support/test_machine.h"
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "program/png_pixels.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

struct GoldenRun {
    const char* name;
    const char* untilMs;
    std::vector<const char*> shotsMs;
    std::vector<const char*> gameArgs;
};

// Shown by its name, so that the tests' names and descriptions stay the same
// from build to build (not the bytes of the pointers inside).
void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name; }

const GoldenRun goldenRuns[] = {
    {"arcade", "20000", {"1500", "5000", "9000", "12500", "14500"}, {}},
    {"simulation", "18100", {"1500", "4000", "8000", "11000", "16000"}, {}},
    {"master", "32000", {"500", "6000", "18500", "24000"}, {"BRIXWOLD"}},
    {"delay", "25000", {"5000", "12000"}, {"1"}},
};

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#ifdef __EMSCRIPTEN__
// The browser's build under Node: no processes, so the program runs in this
// one, as its main would run it. Its pictures are written without libpng,
// so theirs are other bytes of the same pixels: they are not recorded.
constexpr bool recordsPictures = false;
int runProgram(const std::vector<std::string>& args) { return RunGameForTest(args); }
#else
constexpr bool recordsPictures = true;
// Runs the program itself, as a player's shell would, and returns its status.
int runProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string binary = FARROWICK_BINARY;
    argv.push_back(binary.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
#endif

class GoldenRuns : public ScratchFolder, public ::testing::WithParamInterface<GoldenRun> {};

TEST_P(GoldenRuns, GiveTheRecordedOutputs) {
    const GoldenRun& run = GetParam();
    const fs::path golden = fs::path(FARROWICK_SOURCE_DIR) / "tests/golden" / run.name;
    std::vector<std::string> args = {"--headless",
                                     "--dir", (folder / "game").string(),
                                     "--keys", (golden / "run.keys").string(),
                                     "--until", run.untilMs,
                                     "--trace", (folder / "trace.csv").string(),
                                     "--log", (folder / "events.log").string()};
    std::vector<std::string> outputs = {"trace.csv", "events.log", "bikehigh.sco"};
    for (const char* ms : run.shotsMs) {
        const std::string file = std::string("shot-") + ms + ".png";
        args.push_back("--shot");
        args.push_back(std::string(ms) + ":" + (folder / file).string());
        outputs.push_back(file);
    }
    args.push_back("--");
    for (const char* a : run.gameArgs) args.push_back(a);
    ASSERT_EQ(runProgram(args), 0);
    fs::copy_file(folder / "game/bikehigh.sco", folder / "bikehigh.sco");

    const bool update = std::getenv("FARROWICK_UPDATE_GOLDEN") != nullptr;
    for (const std::string& file : outputs) {
        const std::string made = readFile(folder / file);
        ASSERT_FALSE(made.empty()) << file;
        const bool picture = file.ends_with(".png");
        if (update) {
            if (!picture || recordsPictures) std::ofstream(golden / file, std::ios::binary) << made;
            continue;
        }
        if (picture) {
            const std::string difference = pixelDifference(decodePng(made), decodePng(readFile(golden / file)));
            EXPECT_TRUE(difference.empty()) << run.name << "/" << file << ": " << difference;
        } else {
            EXPECT_TRUE(made == readFile(golden / file)) << run.name << "/" << file << " differs";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Recorded, GoldenRuns, ::testing::ValuesIn(goldenRuns),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
