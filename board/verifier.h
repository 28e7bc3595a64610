// The verifier: the game's headless core (`farrowick-verify --verify RUN`)
// in a child process of its own for each run, so that a hostile run costs
// only its own job. The child gets a CPU limit in proportion to the run's
// length, a memory limit, no files (it may write none, and holds only its
// standard input, output and error), a wall-clock deadline that kills it,
// and the sandbox of board/verifier_sandbox.h: it sees only its own program
// and libraries, has no network and may make only the system calls a replay
// needs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/verifier_sandbox.h"

// The most a verifier's answer can be: one line of JSON whose size the
// records the run left (at most 64 KB, each byte escaped in at most 6) and
// its rounds bound. A round's JSON is less than 256 bytes, and a round (its
// ride to a crash, the round's end and the title up to the next ride) takes
// more than 3 s of emulated time (5.5 s at the quickest of 330 rounds of
// random play): the longest run taken, 2 hours, has at most 2401.
inline constexpr size_t longestVerifierAnswer = 64 * 1024 * 6 + 2401 * 256 + 4096;

struct VerifierSettings {
    std::string program;       // the verifier's binary, absolute; called as PROGRAM --verify RUN
    // Made once at start by PrepareVerifierSandbox; without one, each run
    // prepares its own (with namespacesRefused).
    std::shared_ptr<const VerifierSandbox> sandbox;
    bool namespacesRefused = false;
    double cpuSecondsBase = 5; // any run's start-up and reading
    double cpuSecondsPerEmulatedHour = 60;
    uint64_t memoryBytes = 1ULL << 30;  // 0 for no limit (a sanitizer build's verifier)
    double wallSecondsPerCpuSecond = 3; // the deadline, for a machine busy with other work
    double wallSecondsSlack = 2;        // and a little more, for the start of the process
    size_t outputLimit = longestVerifierAnswer; // more is a failure of the verifier
};

enum class ChildEnd {
    finished,  // exit status 0: the output is the verifier's answer
    refused,   // exit status 2: the run is bad, for the reason on its error line
    overCpu,   // the CPU limit ended it
    overTime,  // the deadline ended it
    wroteFile, // it tried to write a file
    failed,    // anything else: a crash, another status, no such program, more than outputLimit
};

struct ChildResult {
    ChildEnd end = ChildEnd::failed;
    std::string output;
    std::string errorLine; // the first line of its standard error
    std::string detail;    // for the log: how it ended
};

// How a verifier's end by signal is judged.
ChildEnd ChildEndOfSignal(int signal);
// The CPU seconds allowed for a run of emulatedMs.
double CpuSecondsFor(const VerifierSettings& settings, int64_t emulatedMs);
// The wall-clock time a job may take at most, for its lease.
int64_t LongestVerificationMs(const VerifierSettings& settings, int64_t emulatedMs);

// Runs the verifier, in its sandbox, on the run's text with the limits of a
// run of budgetEmulatedMs.
ChildResult VerifyInSandbox(const VerifierSettings& settings, const std::string& run, int64_t budgetEmulatedMs);
