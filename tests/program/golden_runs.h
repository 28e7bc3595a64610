// The golden runs: whole programs played headless from key scripts, in both
// modes, in master mode and with a frame delay, through crashes, round ends
// and saves; their trace, event log, score file and pictures as recorded in
// tests/golden/NAME. Shared by the tests that play them.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/png_pixels.h"

struct GoldenRun {
    const char* name;
    const char* untilMs;
    std::vector<const char*> shotsMs;
    std::vector<const char*> gameArgs;
};

// Shown by its name, so that the tests' names and descriptions stay the same
// from build to build (not the bytes of the pointers inside).
inline void PrintTo(const GoldenRun& run, std::ostream* out) { *out << run.name; }

inline const GoldenRun goldenRuns[] = {
    {"arcade", "20000", {"1500", "5000", "9000", "12500", "14500"}, {}},
    {"simulation", "18100", {"1500", "4000", "8000", "11000", "16000"}, {}},
    {"master", "32000", {"500", "6000", "18500", "24000"}, {"BRIXWOLD"}},
    {"delay", "25000", {"5000", "12000"}, {"1"}},
};

inline std::filesystem::path goldenFolder(const GoldenRun& run) {
    return std::filesystem::path(FARROWICK_SOURCE_DIR) / "tests/golden" / run.name;
}

inline std::string shotFile(const char* ms) { return std::string("shot-") + ms + ".png"; }

// The program's arguments for the run, its outputs written into folder and
// its game in folder/game.
inline std::vector<std::string> goldenRunArgs(const GoldenRun& run, const std::filesystem::path& folder) {
    std::vector<std::string> args = {"--headless",
                                     "--dir", (folder / "game").string(),
                                     "--keys", (goldenFolder(run) / "run.keys").string(),
                                     "--until", run.untilMs,
                                     "--trace", (folder / "trace.csv").string(),
                                     "--log", (folder / "events.log").string()};
    for (const char* ms : run.shotsMs) {
        args.push_back("--shot");
        args.push_back(std::string(ms) + ":" + (folder / shotFile(ms)).string());
    }
    args.push_back("--");
    for (const char* a : run.gameArgs) args.push_back(a);
    return args;
}

// The run's outputs, as paths within the folder it wrote them to.
inline std::vector<std::string> goldenRunOutputs(const GoldenRun& run) {
    std::vector<std::string> outputs = {"trace.csv", "events.log", "game/bikehigh.sco"};
    for (const char* ms : run.shotsMs) outputs.push_back(shotFile(ms));
    return outputs;
}

// How the outputs in folder differ from those recorded: text byte for byte,
// pictures pixel for pixel; "" when they do not.
inline std::string differencesFromGolden(const GoldenRun& run, const std::filesystem::path& folder) {
    std::string differences;
    for (const std::string& file : goldenRunOutputs(run)) {
        const std::string made = readBytes(folder / file);
        const std::string recorded = readBytes(goldenFolder(run) / std::filesystem::path(file).filename());
        const bool same = file.ends_with(".png") ? pixelDifference(decodePng(made), decodePng(recorded)).empty()
                                                 : !made.empty() && made == recorded;
        if (!same) differences += std::string(run.name) + "/" + file + " differs\n";
    }
    return differences;
}
