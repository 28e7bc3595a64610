// The worker's side of the verifier's fork server (board/verify_server.h):
// one `farrowick-verify --serve` for each worker, started in the verifier's
// sandbox at the worker's first run and started again whenever it has died,
// so that a verification costs a fork, not a program's start. A program
// that does not speak the server's protocol (an older verifier) is run once
// for each run instead, as VerifyInSandbox does.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "board/verifier.h"

class ForkServer {
public:
    ForkServer() = default;
    ForkServer(const ForkServer&) = delete;
    ForkServer& operator=(const ForkServer&) = delete;
    ~ForkServer();

    // As VerifyInSandbox, through the server.
    ChildResult Verify(const VerifierSettings& settings, const std::string& run, int64_t budgetEmulatedMs);
    // The running server's process, 0 when there is none (for the tests).
    pid_t ServerPid() const { return pid_ > 0 ? pid_ : 0; }
    // Whether the program was found not to speak the protocol.
    bool RunsEachRunAlone() const { return perRun_; }

private:
    bool start(std::string& why);
    void stop();
    bool running();
    void drainErrors();

    std::string program_;
    bool namespacesRefused_ = false;
    std::shared_ptr<const VerifierSandbox> given_; // the settings' own, when they hold one
    std::shared_ptr<const VerifierSandbox> sandbox_;
    pid_t pid_ = -1;
    int socket_ = -1; // requests out, answers in
    int errors_ = -1; // the server's own standard error, drained and dropped
    bool perRun_ = false;
};
