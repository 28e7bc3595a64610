#include "program/stop_signals.h"

#include <atomic>
#include <iterator>
#include <mutex>

namespace {

// All a handler may do safely is set a flag (a lock-free atomic); the
// machine looks at it at every refresh, through Closed. A signal is the
// process's: it stops every run in it (runs on many threads share it).
std::atomic<int> caughtSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void noteStopSignal(int signal) { caughtSignal = signal; }

// The runs that take the signals now: the first takes them, the last gives them back.
std::mutex takers;
int runsTaking = 0;
struct sigaction handlersBefore[4]{};

} // namespace

StopSignals::StopSignals() {
    const std::lock_guard<std::mutex> lock(takers);
    static_assert(std::size(taken) == std::size(handlersBefore));
    if (runsTaking++ > 0) return;
    caughtSignal = 0;
    for (size_t i = 0; i < std::size(taken); ++i) {
        struct sigaction action {};
        sigemptyset(&action.sa_mask);
        action.sa_handler = taken[i] == SIGXFSZ ? SIG_IGN : noteStopSignal;
        // Interrupted reads and writes go on: the files layer retries EINTR.
        action.sa_flags = SA_RESTART;
        sigaction(taken[i], &action, &handlersBefore[i]);
    }
}

StopSignals::~StopSignals() {
    const std::lock_guard<std::mutex> lock(takers);
    if (--runsTaking > 0) return;
    for (size_t i = 0; i < std::size(taken); ++i) sigaction(taken[i], &handlersBefore[i], nullptr);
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
