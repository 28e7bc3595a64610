// The recording a window keeps for its clips: the keys as --record writes
// them, and a job whose folder holds the records as the run found them, not
// as the run has saved them since.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host_interface/host.h"
#include "program/run_recording.h"
#include "support/scratch_folder.h"

namespace fs = std::filesystem;

namespace {

class RecordingForClips : public ScratchFolder {};

TEST_F(RecordingForClips, HoldsTheKeysAndTheRecordsAsTheRunFoundThem) {
    writeBytes("bikehigh.sco", "as found");
    MachineObserver nobody;
    // The recording must be made between the two writes of the score file: the job below has to
    // hold the first bytes, though the file has the second by then.
    RunRecording recording(nobody, 1000, "4", "bikehigh.sco");
    MachineEvent key;
    key.kind = MachineEvent::Kind::keyEntered;
    key.atNs = 300'000'000;
    key.key = "\r";
    recording.Notice(key);
    // A tone is an event but no key, so it must leave no line in the script.
    MachineEvent tone;
    tone.kind = MachineEvent::Kind::tone;
    recording.Notice(tone);
    writeBytes("bikehigh.sco", "saved since");

    // Times are nanoseconds written as milliseconds with six decimals, so the last nanosecond
    // survives: 2'500'000'001 becomes 2500.000001.
    EXPECT_EQ(recording.ScriptUpTo(2'500'000'001), "clock 1000\n300.000000 enter\nend 2500.000001\n");
    std::string error;
    const ClipJob job = recording.JobFor(500'000'000, 2'500'000'001, error);
    ASSERT_FALSE(job.args.empty()) << error;
    // The game's own command line, "4", comes last, after a "--" that parts it from the program's
    // options.
    const std::vector<std::string> expected = {"--headless", "--dir", job.scratchFolder, "--keys",
                                               job.scratchFolder + "/run.keys", "--clip-from", "500.000000",
                                               "--clip-to", "2500.000001", "--", "4"};
    EXPECT_EQ(job.args, expected);
    EXPECT_EQ(readBytes(job.scratchFolder + "/bikehigh.sco"), "as found");
    EXPECT_EQ(readBytes(job.scratchFolder + "/run.keys"), recording.ScriptUpTo(2'500'000'001));
    // The job's folder is still there after JobFor returns, so the test removes it itself.
    fs::remove_all(job.scratchFolder);
}

TEST_F(RecordingForClips, WithoutAnyRecordsOrCommandLineLeavesThemOut) {
    MachineObserver nobody;
    RunRecording recording(nobody, 0, "", "bikehigh.sco"); // no file here
    std::string error;
    const ClipJob job = recording.JobFor(0, 1'000'000'000, error);
    ASSERT_FALSE(job.args.empty()) << error;
    // The last argument is the value of --clip-to, 1'000'000'000 ns, so neither a "--" nor an
    // empty argument follows it.
    EXPECT_EQ(job.args.back(), "1000.000000") << "no game command line after the options";
    EXPECT_FALSE(fs::exists(job.scratchFolder + "/bikehigh.sco")) << "the child's --dir writes a fresh one";
    fs::remove_all(job.scratchFolder);
}

} // namespace
