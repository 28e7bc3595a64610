// The command line: the platform's options and the game's reading of what is
// left. Any arguments are either refused with a one-line message or give a
// command line as DOS hands it over; the game then finds the master word or
// a frame delay, or stops with "Overflow", and nothing else.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/app/command_line.h"
#include "game/app/flow_state.h"
#include "fuzz/fuzz_support.h"
#include "kit/numbers.h"
#include "program/options.h"
#include "game/records/decimal_number.h"
#include "game/app/game_state.h"

namespace {

// The arguments are the input split at NUL bytes.
std::vector<std::string> argumentsOf(std::string_view bytes) {
    std::vector<std::string> args;
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        args.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

void checkDosForm(const std::string& line) {
    if (!line.empty() && line.front() == ' ') fuzz::fail("blank in front of the command line", line);
    for (char c : line)
        if (c >= 'a' && c <= 'z') fuzz::fail("lower-case letter in the command line", line);
    if (DosCommandLine(line) != line) fuzz::fail("DOS form is not stable", line);
}

void checkGameReading(const std::string& line) {
    ResetMachineForTest();
    SetCommandLineForTest(line);
    flow() = {};
    const bool master = beginsWithMasterWord(line);
    const double value = RoundHalfEven(decimalValueOf(line));
    const int status = RunUntilEndForTest([] { readCommandLine(); });
    if (master) {
        if (status != -1 || flow().masterMode != 1 || flow().frameDelay != 0)
            fuzz::fail("master word not honoured", line);
        return;
    }
    if (flow().masterMode != 0) fuzz::fail("master mode without the master word", line);
    if (value >= -32768.0 && value <= 32767.0) {
        if (status != -1) fuzz::fail("a delay in range stopped the program", line);
        if (flow().frameDelay != static_cast<int16_t>(value)) fuzz::fail("wrong frame delay", line);
        return;
    }
    if (status != 1 || fuzz::lastErrorMessage() != "Overflow")
        fuzz::fail("a delay out of range must stop with Overflow", line);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::silenceGameReports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Options options;
    std::string error;
    if (!ParseOptions(argumentsOf(bytes), options, error)) {
        if (error.rfind("farrowick: ", 0) != 0 || error.find("--help") == std::string::npos)
            fuzz::fail("refusal without its one-line message", error);
        return 0;
    }
    for (const ShotRequest& shot : options.shots)
        if (!std::isfinite(shot.ms) || shot.ms < 0 || shot.path.empty()) fuzz::fail("bad shot accepted");
    if (options.clockSeconds && !(*options.clockSeconds >= 0 && *options.clockSeconds < 86400))
        fuzz::fail("clock out of range accepted");
    if (options.untilMs && !(*options.untilMs >= 0)) fuzz::fail("negative --until accepted");
    checkDosForm(options.commandLine);
    // The game's own reading, of the options' command line and of the raw bytes.
    checkGameReading(options.commandLine);
    checkGameReading(DosCommandLine(std::string(bytes)));
    return 0;
}
