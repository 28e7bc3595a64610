// What a page around the program (the browser's build) may call between the
// program's waits, or from inside a call the program makes to it: the
// emulated time, and the run so far in the one run format, so that it can
// be handed on (a link, the board) before the run is over. Unused elsewhere.
#pragma once

class RunRecording;

// The recording the page's calls read: the open run's, or nullptr between runs.
void ShowRunToPage(const RunRecording* recording);

extern "C" {
// The emulated time in nanoseconds (a double holds it exactly for months).
double farrowick_emulated_ns();
// The run so far as --record writes it, its end line at the emulated time
// now, ended by 0 and kept until the next call; "" when no run is open.
const char* farrowick_run_so_far();
}
