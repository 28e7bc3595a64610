// The kit's hot operations, each beside the 512 KB memset of a page clear.
#include <vector>

#include "bench/floor.h"
#include "kit/kit.h"
#include "support/test_machine.h"

namespace {

void freshScreen() {
    ResetMachineForTest();
    SetUntilForTest(1e9); // some eleven emulated days
    SetMode800x600();
    SetDrawPage(1);
}

template <typename Body>
void kitOperation(benchmark::State& state, Body body) {
    freshScreen();
    bench::againstFloor(state, body, bench::memsetFloorNs);
}

// A clear to another colour each time clears all of the page: the most a clear costs.
void KitClearPage(benchmark::State& s) {
    int16_t colour = 0;
    kitOperation(s, [&] { ClearPage(colour ^= 1); });
}
// The clear of what a ride frame's texts cover, and the texts.
void KitClearPageAfterText(benchmark::State& s) {
    kitOperation(s, [] {
        DrawText(1, 14, 0, "High Score: 1234", 0, 0);
        DrawText(1, 10, 0, "Score: 567", 360, 0);
        ClearPage(0);
    });
}
void KitDrawLine(benchmark::State& s) {
    int16_t y = 0;
    kitOperation(s, [&] {
        DrawLine(1, 15, 0, y, 799, static_cast<int16_t>(599 - y)); // a long diagonal
        y = static_cast<int16_t>((y + 1) % 600);
    });
}
void KitDrawText(benchmark::State& s) { kitOperation(s, [] { DrawText(1, 15, 0, "Frontflips X 12345", 300, 200); }); }
void KitDrawFilledCircle(benchmark::State& s) { kitOperation(s, [] { DrawFilledCircle(1, 12, 400, 300, 40); }); }
void KitSetGetPoint(benchmark::State& s) {
    int16_t x = 0;
    kitOperation(s, [&] {
        SetPoint(2, 9, x, 300);
        benchmark::DoNotOptimize(GetPoint(x, 300));
        x = static_cast<int16_t>((x + 1) % 800);
    });
}
void KitRotatePoints(benchmark::State& s) {
    std::vector<Point2> in(25), out(25);
    for (int i = 0; i < 25; ++i) in[static_cast<size_t>(i)] = {static_cast<int16_t>(100 + 3 * i), static_cast<int16_t>(500 - 2 * i)};
    int16_t degrees = 0;
    kitOperation(s, [&] {
        RotatePoints(25, 120, 520, degrees, in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        degrees = static_cast<int16_t>((degrees + 7) % 360);
    });
}

BENCHMARK(KitClearPage);
BENCHMARK(KitClearPageAfterText);
BENCHMARK(KitDrawLine);
BENCHMARK(KitDrawText);
BENCHMARK(KitDrawFilledCircle);
BENCHMARK(KitSetGetPoint);
BENCHMARK(KitRotatePoints);

} // namespace

BENCHMARK_MAIN();
