// What a page around the program (the browser's build) may call between the
// program's waits, while the program is not running: the emulated time, and
// the outputs written so far flushed to their files, so that a recording can
// be read and handed on before the run is over. Unused elsewhere.
#pragma once

extern "C" {
// The emulated time in nanoseconds (a double holds it exactly for months).
double farrowick_emulated_ns();
// Flushes every open output file.
void farrowick_flush_outputs();
}
