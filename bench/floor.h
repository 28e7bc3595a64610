// Each benchmark beside its physical floor, timed in the same run: the time
// of one operation, of the floor, and their ratio, as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench {

inline constexpr size_t pageBytes = 512 * 1024;      // a ride frame clears a page
inline constexpr size_t windowBytes = 800 * 600 * 4; // a scan-out fills the window's pixels

// Nanoseconds per call of floor, over as many calls as the benchmark made
// (at least 200 and at most 5000: cheap operations need no million floors).
template <typename Floor>
double floorNs(benchmark::IterationCount iterations, Floor floor) {
    iterations = std::clamp<benchmark::IterationCount>(iterations, 200, 5000);
    const auto start = std::chrono::steady_clock::now();
    for (benchmark::IterationCount i = 0; i < iterations; ++i) floor();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / static_cast<double>(iterations);
}

inline double memsetFloorNs(benchmark::IterationCount iterations) {
    static std::vector<uint8_t> bytes(pageBytes);
    return floorNs(iterations, [] {
        std::memset(bytes.data(), static_cast<int>(bytes[7] + 1), bytes.size());
        benchmark::ClobberMemory();
    });
}

inline double copyFloorNs(benchmark::IterationCount iterations) {
    static std::vector<uint8_t> from(windowBytes, 1), to(windowBytes);
    return floorNs(iterations, [] {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::ClobberMemory();
    });
}

// Runs body once an iteration and reports its time beside the floor's.
template <typename Body, typename FloorOf>
void againstFloor(benchmark::State& state, Body body, FloorOf floorOf) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    const double ns = took.count() / static_cast<double>(state.iterations());
    const double floor = floorOf(state.iterations());
    state.counters["ns_per_op"] = ns;
    state.counters["floor_ns"] = floor;
    state.counters["x_floor"] = ns / floor;
    state.SetItemsProcessed(state.iterations());
}

} // namespace bench
