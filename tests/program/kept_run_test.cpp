// The run a window keeps for its clips: the run as --record writes it,
// with the records as the run found them, handed to the clip's machine in
// memory: no scratch folder, nothing on the disk.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host_interface/host.h"
#include "run_format/key_script.h"
#include "program/kept_run.h"

namespace {

TEST(KeptRunForClips, HandsTheClipTheRunWithItsRecords) {
    MachineObserver nobody;
    KeptRun keptRun(nobody, 1000, "4", "bikehigh.sco", std::string("as found"));
    MachineEvent key;
    key.kind = MachineEvent::Kind::keyEntered;
    key.atNs = 300'000'000;
    key.key = "\r";
    keptRun.Notice(key);
    MachineEvent tone;
    tone.kind = MachineEvent::Kind::tone;
    keptRun.Notice(tone);

    const std::string run = keptRun.ScriptUpTo(2'500'000'001);
    EXPECT_EQ(run, "version 1\nclock 1000\nargs \"4\"\nrecords YXMgZm91bmQ=\n300.000000 enter\nend 2500.000001\n");
    std::string error;
    const std::optional<ClipOfRun> clip = keptRun.ClipFor(500'000'000, 2'500'000'001, error);
    ASSERT_TRUE(clip) << error;
    const std::vector<std::string> expected = {"--headless", "--clip-from", "500.000000", "--clip-to", "2500.000001"};
    EXPECT_EQ(clip->args, expected) << "no --dir: the clip replays from the run's records, in memory";
    EXPECT_EQ(clip->run, run);
    KeyScript back;
    ASSERT_TRUE(ParseKeyScript(clip->run, "input", back, error)) << error;
    EXPECT_EQ(back.records, "as found");
    EXPECT_EQ(back.commandLine, "4");
}

TEST(KeptRunForClips, WithoutRecordsThatReadThereIsNoClip) {
    MachineObserver nobody;
    KeptRun keptRun(nobody, 0, "", "bikehigh.sco", std::nullopt);
    std::string error;
    EXPECT_FALSE(keptRun.ClipFor(0, 1'000'000'000, error));
    EXPECT_EQ(error, "the records the run started with could not be read");
}

} // namespace
