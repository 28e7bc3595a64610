// Memory from round to round: plays a key script in-process and measures the
// live heap at the first ride frame of every round (the trace's frame 1). The
// restart releases everything a round made, so every ride must begin on the
// same heap.
//
//   soak_memory DIR KEYS UNTIL_MS [COMMAND LINE...]
//
// Prints one line a round and a verdict; status 1 when the heap at the start
// of a later round exceeds that of the second round by more than the slack.
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_UNDER_ASAN 1
#endif
#ifdef SOAK_UNDER_ASAN
// The sanitizer's own count of the bytes the program holds.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/key_script.h"
#include "platform/machine_state.h"
#include "platform/program.h"
#include "platform/score_folder.h"
#include "platform/test_machine.h"

namespace {

constexpr size_t slackBytes = 16 * 1024;

struct Sample {
    double ms = 0;
    size_t heap = 0;
    size_t rssKb = 0;
    size_t logBytes = 0; // what the machine's in-memory log had gathered in the round
};

std::vector<Sample> samples;

size_t liveHeapBytes() {
#ifdef SOAK_UNDER_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

size_t residentKb() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE)) / 1024;
}

// The trace's lines come here as the game writes them. At frame 1 the heap
// is sampled; the machine's in-memory copy of the log (kept for tests,
// never released during a run) is emptied first so that it is not counted.
std::string pending; // the trace line being written

// Is this "run,frame,ms,..." line the first frame of a run? Its ms, or -1.
double firstFrameMs(std::string_view line) {
    const size_t first = line.find(',');
    if (first == std::string_view::npos) return -1;
    const size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos || line.substr(first + 1, second - first - 1) != "1") return -1;
    return std::strtod(std::string(line.substr(second + 1, 20)).c_str(), nullptr);
}

ssize_t onTraceWrite(void*, const char* data, size_t size) {
    pending.append(data, size);
    if (pending.empty() || pending.back() != '\n') return static_cast<ssize_t>(size);
    const double ms = firstFrameMs(pending);
    pending.clear(); // keeps its capacity: no allocation of the tool's own between samples
    if (ms < 0) return static_cast<ssize_t>(size);
    size_t logBytes = 0;
    for (const std::string& l : machine.logLines) logBytes += l.capacity() + sizeof l;
    machine.logLines.clear();
    machine.logLines.shrink_to_fit();
    samples.push_back({ms, liveHeapBytes(), residentKb(), logBytes});
    return static_cast<ssize_t>(size);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: soak_memory DIR KEYS UNTIL_MS [COMMAND LINE...]\n");
        return 2;
    }
    KeyScript script;
    std::string error;
    if (!ReadKeyScriptFile(argv[2], script, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::string commandLine;
    for (int i = 4; i < argc; ++i) commandLine += (i > 4 ? " " : "") + std::string(argv[i]);

    ResetMachineForTest();
    if (!EnterScoreFolder(argv[1], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    for (const ScheduledKey& key : script.keys) ScheduleKeyForTest(static_cast<double>(key.ns) / 1e6, key.key);
    SetCommandLineForTest(commandLine);
    SetTimeOfDayForTest(script.clockSeconds ? *script.clockSeconds : 1000);
    SetUntilForTest(std::atof(argv[3]));
    samples.reserve(100'000);
    pending.reserve(4096);
    cookie_io_functions_t hooks{};
    hooks.write = onTraceWrite;
    machine.traceFile = fopencookie(nullptr, "w", hooks);
    std::setvbuf(machine.traceFile, nullptr, _IONBF, 0);

    const int status = RunUntilEndForTest([] {
        LogEvent("start");
        AdvanceClock(0);
        GameMain();
    });
    std::fclose(machine.traceFile);
    machine.traceFile = nullptr;

    std::printf("round  frame_1_ms   heap_bytes  rss_kb  log_bytes_of_round\n");
    for (size_t i = 0; i < samples.size(); ++i)
        std::printf("%5zu  %11.3f  %10zu  %6zu  %zu\n", i + 1, samples[i].ms, samples[i].heap,
                    samples[i].rssKb, samples[i].logBytes);
    if (samples.size() < 3) {
        std::printf("FAIL: only %zu rounds began (status %d)\n", samples.size(), status);
        return 1;
    }
    size_t worst = 0;
    for (size_t i = 2; i < samples.size(); ++i)
        if (samples[i].heap > samples[1].heap) worst = std::max(worst, samples[i].heap - samples[1].heap);
    std::printf("%s: %zu rounds, status %d, heap at round 2 %zu bytes, largest growth since %zu bytes (slack %zu)\n",
                worst <= slackBytes ? "PASS" : "FAIL", samples.size(), status, samples[1].heap, worst,
                slackBytes);
    return worst <= slackBytes ? 0 : 1;
}
