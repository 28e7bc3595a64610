// The run-time's random numbers: SplitMix64 (Steele, Lea and Flood), seeded
// with the 32-bit seed as it stands; a number in [0, 1) is the top 53 bits of
// the next output divided by 2^53. The same seed gives the same numbers on
// every build.
#include "pc/random.h"

#include "pc/machine.h"

namespace {

uint64_t nextRandom() {
    uint64_t z = (pc().randomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

void SeedRandom(uint32_t seed) { pc().randomState = seed; }

double RandomUnit() { return static_cast<double>(nextRandom() >> 11) * 0x1.0p-53; }
