/*
 * Serves a page the emulated time and the open run's text; ShowRunToPage must be given nullptr
 * before the recording it points to is destroyed.
 */
#include "program/page_calls.h"

#include <string>

#include "pc/clock.h"
#include "program/run_recording.h"

namespace {

const RunRecording* openRun = nullptr;
std::string runSoFar;

} // namespace

void ShowRunToPage(const RunRecording* recording) { openRun = recording; }

double farrowick_emulated_ns() { return static_cast<double>(NowNs()); }

const char* farrowick_run_so_far() {
    runSoFar = openRun != nullptr ? openRun->ScriptUpTo(NowNs()) : std::string();
    return runSoFar.c_str();
}
