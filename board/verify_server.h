// The verifier's fork server, `farrowick-verify --serve`: started once per
// worker in the verifier's sandbox, it reads requests (board/verify_protocol.h)
// on its standard input and forks one child for each. The server itself
// never runs a machine, so each child starts as a fresh copy of a pristine
// process: no run can touch another's verdict, and a run that crashes ends
// only its own child. The child sets its limits (CPU for its run's length,
// memory, no files), loads the run's stricter filter (no fork, no exec) and
// verifies; the server watches its deadline and output, and answers how it
// ended.
#pragma once

#include <functional>
#include <string>

// Verifies a run's text (a link's fragment) in the child, writing the answer
// on standard output and a refusal's reason on standard error; returns the
// exit status (0 answered, 2 refused, 1 failed).
using VerifyOne = std::function<int(const std::string& run)>;

// Serves until the worker closes its end: 0, or 1 on a damaged request.
int ServeVerifications(const VerifyOne& verify);
