// Each screen of the game as a multiple of real time, headless: its emulated
// time over the host's time to run it (x_real_time; host_us_per_emulated_s
// the other way round). The ride frame is the yardstick the others are held to.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "bench/ready_for_ride.h"
#include "game/app/game_state.h"
#include "game/app/restart.h"
#include "game/app/startup.h"
#include "game/gfx/bike_model.h"
#include "game/gfx/crash_flames.h"
#include "game/gfx/scene.h"
#include "game/gfx/shatter.h"
#include "game/gfx/shatter_state.h"
#include "game/ride/ride_frame.h"
#include "game/ride/ride_state.h"
#include "kit/kit.h"
#include "pc/clock.h"
#include "support/test_machine.h"

namespace {

// Runs prepare (not timed) and then screen once an iteration, and reports
// the emulated time the screens took over the host's.
template <typename Prepare, typename Screen>
void screenCost(benchmark::State& state, Prepare prepare, Screen screen) {
    double hostNs = 0, emulatedNs = 0;
    for (auto _ : state) {
        prepare();
        const int64_t emulatedStart = NowNs();
        const auto start = std::chrono::steady_clock::now();
        screen();
        const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
        hostNs += took.count();
        emulatedNs += static_cast<double>(NowNs() - emulatedStart);
    }
    state.counters["x_real_time"] = emulatedNs / hostNs;
    state.counters["host_us_per_emulated_s"] = hostNs / emulatedNs * 1e6;
}

// The title screen and its menu for 30 emulated seconds, from the mode set on.
void ScreenTitle(benchmark::State& state) {
    readyForRide(0); // makes the game's folder and enters it
    int status = 0;
    screenCost(
        state,
        [] {
            ResetMachineForTest();
            SetUntilForTest(1e9);
            restartProgram();
            ScheduleKeyForTest(30000, "\r");
        },
        [&] { status = RunUntilEndForTest(startUp); });
    if (status != -1) state.SkipWithError("the title did not end with Enter");
    restartProgram();
}

void ScreenRideFrame(benchmark::State& state) {
    readyForRide(0);
    screenCost(
        state, [] {},
        [] {
            if (rideFrame()) setUpRide(arcadeMode);
        });
    restartProgram();
}

// The crashed bike burning: the 45 passes of the fire over the bike and the ground.
void ScreenFlames(benchmark::State& state) {
    readyForRide(0);
    screenCost(
        state,
        [] {
            ClearPage(0);
            liftBikePose(ride().height);
            setCrashPalette();
            drawBike();
            drawGroundAndRamp();
        },
        burnBike);
    restartProgram();
}

// "GAME OVER" flying in, held for two seconds and flying out, as the round end shows it.
void ScreenShatter(benchmark::State& state) {
    readyForRide(0);
    screenCost(
        state,
        [] {
            shatter().gameOverPixels.assign(gameOverPixelsSize, 0);
            DrawText(drawReplace, 15, 0, "GAME OVER", 0, 0);
            captureBox(1, 1, 72, 12);
            DrawText(drawReplace, 0, 0, "GAME OVER", 0, 0);
        },
        [] { shatterText(1, 1, 72, 12, 364, 294, 5); });
    restartProgram();
}

BENCHMARK(ScreenRideFrame);
BENCHMARK(ScreenTitle)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenFlames)->Unit(benchmark::kMillisecond);
BENCHMARK(ScreenShatter)->Unit(benchmark::kMillisecond);

} // namespace
