// The host's cost of the game: one ride frame headless (the game's work with
// its ClearPage) beside a 512 KB memset (x_floor: the frame over the memset,
// both timed in this run; the aim is at most 0.5), and one scan-out of the shown page
// through the palette into 32-bit pixels beside a copy of 800 x 600 x 4 bytes.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "game/app/startup.h"
#include "game/app/restart.h"
#include "bench/floor.h"
#include "kit/scan_out.h"
#include "support/test_machine.h"
#include "game/ride/ride_frame.h"

namespace {

// A game folder of its own, a fresh machine, start-up through the title
// screen with Enter: the ride is ready for its first frame.
void readyForRide(int16_t mode) {
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("farrowick-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::ofstream(path / "bikehigh.sco", std::ios::binary) << "0\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n";
        return path.string();
    }();
    std::filesystem::current_path(folder);
    ResetMachineForTest();
    SetUntilForTest(1e9); // some eleven emulated days
    restartProgram();
    if (mode == 1) ScheduleKeyForTest(1500, std::string("\0P", 2));
    ScheduleKeyForTest(2000, "\r"); // once the title menu runs
    const int status = RunUntilEndForTest([mode] {
        startUp();
        setUpRide(mode);
    });
    if (status != -1) std::fprintf(stderr, "bench: the ride did not start (status %d)\n", status);
}

void RideFrame(benchmark::State& state) {
    const auto mode = static_cast<int16_t>(state.range(0));
    readyForRide(mode);
    int crashes = 0;
    bench::againstFloor(
        state,
        [&] {
            if (rideFrame()) {
                ++crashes;
                setUpRide(mode);
            }
        },
        bench::memsetFloorNs);
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["crashes"] = crashes;
    restartProgram();
}
BENCHMARK(RideFrame)->Arg(0)->Arg(1)->ArgName("mode");

void ScanOut(benchmark::State& state) {
    readyForRide(0);
    for (int i = 0; i < 30; ++i) rideFrame(); // a picture with the bike on it
    std::vector<uint32_t> pixels(800 * 600);
    bench::againstFloor(
        state,
        [&] {
            ScanOutPicture(video(), pixels.data());
            benchmark::DoNotOptimize(pixels.data());
        },
        bench::copyFloorNs);
    restartProgram();
}
BENCHMARK(ScanOut);

} // namespace
