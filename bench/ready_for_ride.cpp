/*
 * Plays the start-up with keys scheduled ahead on the test machine, then leaves the ride set up
 * for the caller to draw its frames.
 */
#include "bench/ready_for_ride.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "game/app/restart.h"
#include "game/app/startup.h"
#include "game/ride/ride_frame.h"
#include "support/test_machine.h"

void readyForRide(int16_t mode) {
    // Made once per process; the process id keeps benchmarks running side by side out of each
    // other's score file.
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("farrowick-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::ofstream(path / "bikehigh.sco", std::ios::binary) << "0\r\n0\r\n0\r\n0\r\n\"\"\r\n0\r\n\"\"\r\n0\r\n0\r\n";
        return path.string();
    }();
    std::filesystem::current_path(folder);
    ResetMachineForTest();
    SetUntilForTest(1e9); // some eleven emulated days
    restartProgram();
    // The length is given because the key's text begins with a zero byte, where a plain literal
    // would end.
    if (mode == 1) ScheduleKeyForTest(1500, std::string("\0P", 2));
    ScheduleKeyForTest(2000, "\r"); // once the title menu runs
    const int status = RunUntilEndForTest([mode] {
        startUp();
        setUpRide(mode);
    });
    // A failed start is only reported: the caller goes on regardless.
    if (status != -1) std::fprintf(stderr, "bench: the ride did not start (status %d)\n", status);
}
