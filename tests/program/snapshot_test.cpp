// Snapshots: a machine's state copied out at a refresh and restored gives
// the same run from there on. Each golden run is played in-process and at
// every seventh refresh its machine is copied out; the run then goes on
// either in the same machine, scribbled over and restored from the copy, or
// in a new machine restored from it, the machine left behind scribbled over.
// A part of the state the copy missed, or shared with the machine it was
// taken from, would change the run's trace, log, records or pictures.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/game_main.h"
#include "game/records/score_file.h"
#include "golden_runs.h"
#include "pc/machine.h"
#include "program/program.h"
#include "support/scratch_folder.h"

namespace {

class RestoreOnTheWay final : public MachineObserver {
public:
    void ScannedOut(int64_t lastRefresh, const VideoState& /*card*/) override {
        if (lastRefresh % 7 != 0) return;
        // The machine the run left at the last snapshot is no more; nothing may still lean on it.
        if (left_ != nullptr) left_->Restore(*powerOn_);
        left_ = nullptr;
        ownedLeft_.reset();
        std::unique_ptr<Machine> snapshot = running.machine->Copy();
        if (++snapshots_ % 2 == 0) {
            running.machine->Restore(*powerOn_);
            running.machine->Restore(*snapshot);
        } else {
            left_ = running.machine;
            ownedLeft_ = std::move(owned_);
            owned_ = std::move(snapshot);
            SwitchRunningMachine(*owned_);
        }
    }
    int Snapshots() const { return snapshots_; }

private:
    const std::unique_ptr<Machine> powerOn_ = NewGameMachine();
    std::unique_ptr<Machine> owned_;     // the machine the run goes on in, once it left the program's
    std::unique_ptr<Machine> ownedLeft_; // the one it left, when the test made it
    Machine* left_ = nullptr;
    int snapshots_ = 0;
};

class Snapshots : public ScratchFolder, public ::testing::WithParamInterface<GoldenRun> {};

TEST_P(Snapshots, RestoredAtManyFramesGiveTheRecordedOutputs) {
    const GoldenRun& run = GetParam();
    RestoreOnTheWay restorer;
    ASSERT_EQ(RunProgram(goldenRunArgs(run, folder), {GameMain, scoreFileName, DefaultScoreFileBytes(), NewGameMachine},
                         {}, &restorer),
              0);
    EXPECT_GT(restorer.Snapshots(), 100);
    EXPECT_EQ(differencesFromGolden(run, folder), "");
}

INSTANTIATE_TEST_SUITE_P(GoldenRuns, Snapshots, ::testing::ValuesIn(goldenRuns),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
