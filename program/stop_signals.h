// A run stopped from outside: SIGHUP (the terminal closed), SIGTERM (a
// shutdown, kill) and SIGINT (Ctrl+C) end the run as closing the window
// does, so that its outputs are closed whole rather than cut where the
// signal fell. A file-size limit makes the write that passes it fail (EFBIG,
// said with the file's name) instead of killing the program by SIGXFSZ.
#pragma once

#include <csignal>

#include "host_interface/host.h"

class StopSignals {
public:
    // Takes the signals for as long as it lives; the handlers that were
    // there come back after (the tests run many programs in one process,
    // also at once on many threads: the handlers come back after the last).
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked the run to stop, or 0.
    int Caught() const;

private:
    static constexpr int taken[] = {SIGHUP, SIGTERM, SIGINT, SIGXFSZ};
};

// The name of a stop signal for a message ("SIGTERM").
const char* StopSignalName(int signal);

// The host's services, closed once a stop signal came.
class StopOnSignal : public ServicesWrapper {
public:
    StopOnSignal(HostServices& inner, const StopSignals& signals) : ServicesWrapper(inner), signals_(signals) {}
    bool Closed() override { return signals_.Caught() != 0 || inner().Closed(); }

private:
    const StopSignals& signals_;
};
