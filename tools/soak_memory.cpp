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

#include "game/app/game_main.h"
#include "hosts/headless/headless_host.h"
#include "pc/pc.h"
#include "run_format/key_script.h"
#include "program/score_folder.h"
#include "program/options.h"
#include "program/scripted_keys.h"
#include "game/records/score_file.h"

namespace {

constexpr size_t slackBytes = size_t{16} * 1024;

struct Sample {
    double ms = 0;
    size_t heap = 0;
    size_t rssKb = 0;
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

// Is this "run,frame,ms,..." line the first frame of a run? Its ms, or -1.
double firstFrameMs(std::string_view line) {
    const size_t first = line.find(',');
    if (first == std::string_view::npos) return -1;
    const size_t second = line.find(',', first + 1);
    if (second == std::string_view::npos || line.substr(first + 1, second - first - 1) != "1") return -1;
    return std::strtod(std::string(line.substr(second + 1, 20)).c_str(), nullptr);
}

// The trace's lines come here as the game writes them: at frame 1 of every
// run the heap is sampled.
class SoakObserver : public MachineObserver {
public:
    bool Tracing() override { return true; }
    void TraceLine(std::string_view line) override {
        const double ms = firstFrameMs(line);
        if (ms >= 0) samples.push_back({ms, liveHeapBytes(), residentKb()});
    }
};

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

    if (!MakeScoreFolder(argv[1], scoreFileName, DefaultScoreFileBytes(), error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    samples.reserve(100'000);
    HeadlessHost headless;
    ScriptedKeys host(headless, script.keys);
    SoakObserver soak;
    int status = 0;
    {
        const std::unique_ptr<Machine> state = NewGameMachine();
        const PoweredPc machine(*state, host, soak,
                                {script.clockSeconds ? *script.clockSeconds : 1000,
                                 static_cast<int64_t>(std::atof(argv[3]) * 1e6), DosCommandLine(commandLine),
                                 DosFolder{argv[1], false, {}}});
        status = RunOnPc(GameMain);
    }

    std::printf("round  frame_1_ms   heap_bytes  rss_kb\n");
    for (size_t i = 0; i < samples.size(); ++i)
        std::printf("%5zu  %11.3f  %10zu  %6zu\n", i + 1, samples[i].ms, samples[i].heap, samples[i].rssKb);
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
