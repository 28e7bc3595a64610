#include "bench/board_load/run_variants.h"

#include <cmath>
#include <stdexcept>

#include "run_format/run_link.h"

bool RunVariants::Load(const std::string& path, std::string& error) {
    if (!ReadKeyScriptFile(path, run_, error)) return false;
    if (!run_.endNs) {
        error = path + ": the run has no end line, which the board needs";
        return false;
    }
    return true;
}

double RunVariants::ClockOf(int64_t n) {
    // The game reads the time of day from the PC's timer, in ticks of 55 ms:
    // clocks a tenth of a second apart are in other ticks, so seed other
    // ramps. 863,990 rides before one comes again.
    const int64_t hundredths = 100 + (n % 863990) * 10;
    return static_cast<double>(hundredths) / 100.0;
}

namespace {

// SplitMix64's step: a number of its own for each input.
uint64_t Mixed(uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

std::string RunVariants::Fragment(int64_t n) const {
    KeyScript variant = run_;
    variant.clockSeconds = ClockOf(n);
    // Many clocks ride the same first ramps, where most rides end: each key
    // after the first is also moved by up to 79 ms of its own, which its
    // neighbours, 300 ms away, leave in order.
    for (size_t k = 1; k < variant.keys.size(); ++k) {
        const auto shift = static_cast<int64_t>(Mixed(static_cast<uint64_t>(n) * 4096 + k) % 80);
        variant.keys[k].ns += shift * 1000000;
    }
    std::string fragment;
    std::string error;
    if (!RunLinkFragment(RunText(variant), fragment, error)) throw std::runtime_error(error);
    return fragment.substr(runLinkMarker.size());
}
