// Many machines in one process: the golden runs played at once, each twice,
// on threads of their own, give the very bytes they give played one at a
// time. State shared between machines (a global, a static) would mix the
// runs up, and under ThreadSanitizer (FARROWICK_TSAN) shows as a data race.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game/app/game_main.h"
#include "game/records/score_file.h"
#include "golden_runs.h"
#include "program/program.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

int playGoldenRun(const GoldenRun& run, const fs::path& into) {
    return RunProgram(goldenRunArgs(run, into), {GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine});
}

using MachinesInThreads = ScratchFolder;

TEST_F(MachinesInThreads, GiveTheRunsOfOneAtATimeByteForByte) {
    for (const GoldenRun& run : goldenRuns) ASSERT_EQ(playGoldenRun(run, folder / "alone" / run.name), 0) << run.name;

    constexpr int copies = 2;
    std::vector<std::thread> threads;
    std::vector<int> statuses(std::size(goldenRuns) * copies, -1);
    for (size_t i = 0; i < statuses.size(); ++i) {
        threads.emplace_back([&, i] {
            const GoldenRun& run = goldenRuns[i % std::size(goldenRuns)];
            statuses[i] = playGoldenRun(run, folder / ("together-" + std::to_string(i)) / run.name);
        });
    }
    for (std::thread& thread : threads) thread.join();

    for (size_t i = 0; i < statuses.size(); ++i) {
        const GoldenRun& run = goldenRuns[i % std::size(goldenRuns)];
        EXPECT_EQ(statuses[i], 0) << run.name;
        for (const std::string& file : goldenRunOutputs(run)) {
            const std::string alone = readBytes(folder / "alone" / run.name / file);
            ASSERT_FALSE(alone.empty()) << run.name << "/" << file;
            EXPECT_TRUE(readBytes(folder / ("together-" + std::to_string(i)) / run.name / file) == alone)
                << run.name << "/" << file << " of thread " << i << " differs from the run alone";
        }
    }
}

} // namespace
