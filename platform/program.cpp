// The program as a whole: reads the options, sets the machine up, runs the
// game until it ends, then closes everything and returns the status. Every
// run starts from a machine as at load, so tests can run it many times.
#include "platform/program.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>

#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/key_script.h"
#include "platform/machine_state.h"
#include "platform/options.h"
#include "platform/score_folder.h"
#include "platform/sound.h"
#include "platform/video_state.h"
#include "platform/window.h"

namespace fs = std::filesystem;

MachineState machine;

namespace {

constexpr double headlessUntilMs = 600'000;

// The real local time of day, to the hundredth of a second as DOS keeps it.
double realTimeOfDay() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const int64_t seconds =
        std::min<int64_t>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 86399);
    return static_cast<double>(seconds * 100 + now.tv_nsec / 10'000'000) / 100.0;
}

int64_t msToNs(double ms) { return std::llround(ms * 1e6); }

std::string absolute(const std::string& path) {
    std::error_code ec;
    const fs::path full = fs::absolute(path, ec);
    return ec ? path : full.string();
}

bool openOutput(const std::string& path, const char* option, std::FILE*& file) {
    if (path.empty()) return true;
    file = std::fopen(path.c_str(), "wb");
    if (file) return true;
    std::cerr << "farrowick: cannot write '" << path << "' for option '" << option
              << "' (see --help)\n";
    return false;
}

void closeFile(std::FILE*& file) {
    if (file) std::fclose(file);
    file = nullptr;
}

void closeHost() {
    if (machine.soundOpen) CloseSound();
    if (machine.windowOpen) CloseWindow();
    machine.soundOpen = machine.windowOpen = false;
    closeFile(machine.logFile);
    closeFile(machine.recordFile);
    closeFile(machine.traceFile);
}

// Sets everything up from the options; false (with the message written) and
// the status to return when the program cannot start.
bool setUp(const Options& o, int& status) {
    status = 2;
    KeyScript script;
    std::string error;
    if (!o.keysFile.empty() && !ReadKeyScriptFile(o.keysFile, script, error)) {
        std::cerr << error << "\n";
        return false;
    }
    machine.options = o;
    machine.script = std::move(script.keys);
    // A --clock option wins over the script's clock line.
    machine.clockAtStart = o.clockSeconds ? *o.clockSeconds
                           : script.clockSeconds ? *script.clockSeconds
                                                 : realTimeOfDay();
    if (o.untilMs) SetEndOfRun(msToNs(*o.untilMs));
    else if (o.headless) SetEndOfRun(msToNs(headlessUntilMs));
    for (const ShotRequest& shot : o.shots)
        machine.shots.push_back({RefreshAtOrBefore(msToNs(shot.ms)), absolute(shot.path)});
    std::stable_sort(machine.shots.begin(), machine.shots.end(),
                     [](const PendingShot& a, const PendingShot& b) { return a.refresh < b.refresh; });
    if (!openOutput(o.logFile, "--log", machine.logFile) ||
        !openOutput(o.recordFile, "--record", machine.recordFile) ||
        !openOutput(o.traceFile, "--trace", machine.traceFile))
        return false;
    if (!o.dir.empty() && !EnterScoreFolder(o.dir, error)) {
        std::cerr << error << "\n";
        return false;
    }
    if (!o.headless) {
        if (!OpenWindow({o.fullscreen, o.scale})) {
            std::cerr << "farrowick: no window can be opened; --headless runs without one\n";
            status = 1;
            return false;
        }
        machine.windowOpen = true;
        OpenSound(o.mute);
        machine.soundOpen = true;
    }
    if (machine.recordFile) std::fputs(KeyScriptClockLine(machine.clockAtStart).c_str(), machine.recordFile);
    return true;
}

int runGame() {
    try {
        try {
            LogEvent("start");
            ScanOutRefreshes(0, 0); // the picture and the keys of time 0
            AdvanceClock(0);        // --until 0
            GameMain();
            return 0;
        } catch (const std::exception& failure) {
            RunTimeError(failure.what(), "the program");
        }
    } catch (const ProgramEnd& end) {
        return end.status;
    }
}

} // namespace

void ResetMachineState() {
    closeHost();
    machine = MachineState{};
    machine.nextEventNs = RefreshNs(machine.nextRefresh);
    video.memory.fill(0);
    video.drawPage = 0;
    video.shownPage = 0;
    video.dac = {};
    video.dacIndex = 0;
    video.dacComponent = 0;
}

void EndProgram(int status) { throw ProgramEnd{status}; }

std::string CommandLine() { return machine.options.commandLine; }

int RunProgram(const std::vector<std::string>& args) {
    ResetMachineState();
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "farrowick " FARROWICK_VERSION "\n";
        return 0;
    }
    for (std::string* path :
         {&options.keysFile, &options.recordFile, &options.logFile, &options.traceFile})
        if (!path->empty()) *path = absolute(*path);

    std::error_code ec;
    const fs::path startFolder = fs::current_path(ec);
    int status = 0;
    if (setUp(options, status)) {
        status = runGame();
        WriteDueShots(0, true); // the ones whose time never came get the last picture
        if (machine.shotFailed && status == 0) status = 1;
        LogEvent("end " + std::to_string(status));
    }
    closeHost();
    if (!startFolder.empty()) fs::current_path(startFolder, ec);
    return status;
}
