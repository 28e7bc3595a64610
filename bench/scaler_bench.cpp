// The window's own scaler, as it draws into a window's surface under a
// software renderer: the rows a ride changes from frame to frame, and a whole
// picture (a new palette, a new size), filling a 1920 x 1080 and a
// 3840 x 2160 screen at 4:3. No X server: only the scaler's own work.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/floor.h"
#include "game/app/restart.h"
#include "game/app/startup.h"
#include "game/ride/ride_frame.h"
#include "host_interface/sharp_scaler.h"
#include "host_interface/shown_picture.h"
#include "kit/scan_out.h"
#include "kit/video_state.h"
#include "support/test_machine.h"

namespace {

constexpr int width = 800, height = 600;

// Pictures of a ride in a row, as the window is handed them, with the rows
// that changed from the one before (the first against the last, so that they
// can be shown round and round).
struct RideFrames {
    std::vector<std::vector<uint32_t>> pictures;
    std::vector<std::vector<uint8_t>> rowsChanged;
    double changedRowsPerFrame = 0;
};

// A ride with the gas pressed now and then, as scripts/cpu_in_window.sh
// rides it: a second of it 27 s in, where the ramps scroll by.
const RideFrames& rideFrames() {
    static const RideFrames frames = [] {
        const auto folder =
            std::filesystem::temp_directory_path() / ("farrowick-scaler-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "bikehigh.sco", std::ios::binary)
            << "0\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n";
        std::filesystem::current_path(folder);
        ResetMachineForTest();
        SetUntilForTest(1e9);
        restartProgram();
        ScheduleKeyForTest(2000, "\r");
        for (int ms = 3000; ms < 60000; ms += 700) ScheduleKeyForTest(ms, " ");
        RideFrames made;
        const int status = RunUntilEndForTest([&made] {
            startUp();
            setUpRide(0);
            ShownPicture shown;
            for (int frame = 0; frame < 1680; ++frame) {
                if (rideFrame()) setUpRide(0);
                if (frame < 1620) continue;
                shown.Update(video(), ScanOutColoursOf(video(), PixelFormat::xrgb8888));
                made.pictures.emplace_back(shown.Pixels(), shown.Pixels() + width * height);
            }
        });
        if (status != -1) std::fprintf(stderr, "bench: the ride did not run (status %d)\n", status);
        restartProgram();
        const size_t count = made.pictures.size();
        size_t changed = 0;
        for (size_t i = 0; i < count; ++i) {
            const std::vector<uint32_t>& now = made.pictures[i];
            const std::vector<uint32_t>& before = made.pictures[(i + count - 1) % count];
            std::vector<uint8_t>& rows = made.rowsChanged.emplace_back(height);
            for (size_t y = 0; y < height; ++y) {
                rows[y] = std::memcmp(&now[y * width], &before[y * width], width * sizeof(uint32_t)) != 0;
                changed += rows[y];
            }
        }
        made.changedRowsPerFrame = count == 0 ? 0 : static_cast<double>(changed) / static_cast<double>(count);
        return made;
    }();
    return frames;
}

// The picture at 4:3 filling the screen's height, into a surface as wide as the screen.
struct Screen {
    int toWidth, toHeight, pitch;
};
Screen screenOf(const benchmark::State& state) {
    const int toHeight = static_cast<int>(state.range(0));
    return {toHeight * 4 / 3, toHeight, toHeight * 16 / 9};
}

// The host pixels drawn (and sent to the screen) in a frame, and their bytes a second.
void setCounters(benchmark::State& state, double drawnPixels) {
    state.counters["drawn_host_pixels"] = drawnPixels / static_cast<double>(state.iterations());
    state.counters["host_MB_per_s"] = benchmark::Counter(drawnPixels * 4.0 / 1e6, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations());
}

// The ride's frames one after the other: only the rows that changed. As in
// the window, they are brought into one picture (not timed), which the
// scaler reads while it is still in the cache.
void ScaleRideFrames(benchmark::State& state) {
    const RideFrames& frames = rideFrames();
    const Screen screen = screenOf(state);
    SharpScaler scaler;
    scaler.Prepare(width, height, screen.toWidth, screen.toHeight);
    std::vector<uint32_t> surface(static_cast<size_t>(screen.pitch) * screen.toHeight);
    std::vector<uint32_t> picture = frames.pictures.back();
    scaler.Scale(picture.data(), surface.data(), screen.pitch);
    size_t frame = 0;
    double drawnPixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const uint8_t* rowsChanged = frames.rowsChanged[frame].data();
        for (size_t y = 0; y < height; ++y)
            if (rowsChanged[y] != 0) std::copy_n(&frames.pictures[frame][y * width], width, &picture[y * width]);
        state.ResumeTiming();
        for (const SharpScaler::RowSpan& span : scaler.Scale(picture.data(), surface.data(), screen.pitch, rowsChanged))
            drawnPixels += static_cast<double>(span.last - span.first + 1) * (span.right - span.left);
        benchmark::DoNotOptimize(surface.data());
        frame = (frame + 1) % frames.pictures.size();
    }
    setCounters(state, drawnPixels);
    state.counters["changed_game_rows"] = frames.changedRowsPerFrame;
}
BENCHMARK(ScaleRideFrames)->Arg(1080)->Arg(2160)->ArgName("height");

// A whole picture of the ride, every row.
void ScaleWholePicture(benchmark::State& state) {
    const RideFrames& frames = rideFrames();
    const Screen screen = screenOf(state);
    SharpScaler scaler;
    scaler.Prepare(width, height, screen.toWidth, screen.toHeight);
    std::vector<uint32_t> surface(static_cast<size_t>(screen.pitch) * screen.toHeight);
    size_t frame = 0;
    for (auto _ : state) {
        scaler.Scale(frames.pictures[frame].data(), surface.data(), screen.pitch);
        benchmark::DoNotOptimize(surface.data());
        frame = (frame + 1) % frames.pictures.size();
    }
    setCounters(state, static_cast<double>(state.iterations()) * screen.toWidth * screen.toHeight);
}
BENCHMARK(ScaleWholePicture)->Arg(1080)->Arg(2160)->ArgName("height");

} // namespace
