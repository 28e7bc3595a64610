// Starts a verifier's process in its sandbox (board/verifier_sandbox.h):
// under bwrap, or, where the kernel refuses namespaces, with no capability,
// no_new_privs and the filter loaded by the child itself. Both the per-run
// verifier (board/verifier.h) and the fork server (board/fork_server.h)
// start so.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/verifier_sandbox.h"

struct SandboxedStart {
    std::vector<std::string> args; // after the program's path
    int input = -1;                // the child's standard input, output and error
    int output = -1;
    int error = -1;
    bool forkServer = false; // the server's filter, not the run's
    uint64_t cpuSeconds = 0; // 0 for no CPU limit
    uint64_t memoryBytes = 0; // 0 for no limit
};

// The child's pid, the leader of its own process group (so that a kill of
// the group takes whatever it left), which dies with the thread that
// started it; -1, with why, when it cannot be started.
pid_t StartSandboxed(const VerifierSandbox& sandbox, const SandboxedStart& start, std::string& why);
