#include "host_interface/paced_host.h"

void PacedHost::PaceTo(int64_t emulatedNs) {
    if (Paused()) {
        ShowPause(true);
        while (Paused()) WaitWhilePaused();
        ShowPause(false);
        sync_.anchored = false; // the time paused is not time the machine fell behind
    }
    WaitAhead(SleepNeeded(sync_, emulatedNs, clock_.nowNs()));
}
