// The run-time's uniform generator of numbers in [0, 1).
#pragma once

#include <cstdint>

void SeedRandom(uint32_t seed);
double RandomUnit();
