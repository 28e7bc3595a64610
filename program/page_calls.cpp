#include "program/page_calls.h"

#include <cstdio>

#include "pc/clock.h"

double farrowick_emulated_ns() { return static_cast<double>(NowNs()); }

void farrowick_flush_outputs() { std::fflush(nullptr); }
