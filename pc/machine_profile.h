// The one machine profile: what each operation of the emulated PC costs in
// nanoseconds of emulated time. A 1990s PC with a banked SVGA card and 1 MB
// of video memory. The figures are chosen so that a ride frame at delay 0 fits
// in one 60 Hz refresh, a title-menu pass takes about 3 ms, the 45 flame
// passes about 4 s and each flight of the game-over pixels about half a second.
#pragma once

#include <cstdint>

namespace profile {

// The display and the system timer.
inline constexpr int64_t refreshHz = 60;
inline constexpr int64_t nsPerSecond = 1'000'000'000;
// Refresh k comes at k * nsPerSecond / refreshHz (rounded down).
// Timer tick k comes at k * 10'000'000'000 / 182 (18.2 ticks a second).
inline constexpr int64_t timerTickNumerator = 10'000'000'000;
inline constexpr int64_t timerTickDenominator = 182;

// Card and mode.
inline constexpr int64_t detectCard = 1'000'000;
inline constexpr int64_t setMode = 50'000'000;
inline constexpr int64_t setDrawPage = 5'000;
inline constexpr int64_t showPage = 5'000; // then on to the next refresh
inline constexpr int64_t clearPage = 3'000'000;

// Pixels.
inline constexpr int64_t setPoint = 5'000;
inline constexpr int64_t getPoint = 5'000;

// Figures: a cost per call plus a cost per pixel written.
inline constexpr int64_t lineCall = 450'000;
inline constexpr int64_t linePixel = 500;
inline constexpr int64_t circleCall = 300'000;
inline constexpr int64_t circlePixel = 500;
inline constexpr int64_t discCall = 300'000;
inline constexpr int64_t discPixel = 100;
inline constexpr int64_t textCall = 250'000;
inline constexpr int64_t textPixel = 40; // every pixel of the 8 x 14 cells

// Point-run transforms: a cost per call plus a cost per point.
inline constexpr int64_t rotateCall = 20'000;
inline constexpr int64_t rotatePoint = 10'000;
inline constexpr int64_t translateCall = 5'000;
inline constexpr int64_t translatePoint = 2'000;
inline constexpr int64_t scaleCall = 5'000;
inline constexpr int64_t scalePoint = 4'000;

// Ports and the BIOS keyboard.
inline constexpr int64_t portWrite = 2'000;
inline constexpr int64_t keyRead = 800'000; // a read or a look at the buffer

} // namespace profile

// Refresh k comes at k * 1e9 / 60 ns (rounded down).
inline constexpr int64_t RefreshNs(int64_t k) { return k * profile::nsPerSecond / profile::refreshHz; }
// The last refresh at or before ns.
inline constexpr int64_t RefreshAtOrBefore(int64_t ns) {
    return (ns * profile::refreshHz + profile::refreshHz - 1) / profile::nsPerSecond;
}
// The first refresh at or after ns.
inline constexpr int64_t RefreshAtOrAfter(int64_t ns) { return ns <= 0 ? 0 : RefreshAtOrBefore(ns - 1) + 1; }
