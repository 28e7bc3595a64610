// The host's cost of the game: one ride frame headless (the game's work with
// its ClearPage) beside a 512 KB memset (x_floor: the frame over the memset,
// both timed in this run; the aim is at most 0.5), and one scan-out of the shown page
// through the palette into 32-bit pixels beside a copy of 800 x 600 x 4 bytes.
#include <vector>

#include "game/app/restart.h"
#include "bench/floor.h"
#include "bench/ready_for_ride.h"
#include "kit/scan_out.h"
#include "support/test_machine.h"
#include "game/ride/ride_frame.h"

namespace {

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
