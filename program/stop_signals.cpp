#include "program/stop_signals.h"

#include <iterator>

namespace {

// All a handler may do safely is set a flag; the machine looks at it at
// every refresh, through Closed.
volatile std::sig_atomic_t caughtSignal = 0;

extern "C" void noteStopSignal(int signal) { caughtSignal = signal; }

} // namespace

StopSignals::StopSignals() {
    caughtSignal = 0;
    for (size_t i = 0; i < std::size(taken); ++i) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = taken[i] == SIGXFSZ ? SIG_IGN : noteStopSignal;
        // Interrupted reads and writes go on: the files layer retries EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(taken[i], &action, &before_[i]);
    }
}

StopSignals::~StopSignals() {
    for (size_t i = 0; i < std::size(taken); ++i) sigaction(taken[i], &before_[i], nullptr);
    caughtSignal = 0;
}

int StopSignals::Caught() const { return caughtSignal; }

const char* StopSignalName(int signal) {
    switch (signal) {
    case SIGHUP: return "SIGHUP";
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    default: return "a signal";
    }
}
