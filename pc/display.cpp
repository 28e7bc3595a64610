// The display's scan-outs. The host keeps step with real time, shows the
// picture if it has a screen, and hands the keys that came over; they enter
// the BIOS buffer at the refresh they came with.
#include "pc/display.h"

#include "kit/video_state.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

void ScanOutRefreshes(int64_t firstRefresh, int64_t lastRefresh) {
    HostServices& host = *running.host;
    host.PaceTo(pc().nowNs);
    pc().arriving.clear();
    host.Refresh(firstRefresh, lastRefresh, RefreshNs(lastRefresh), video(), pc().arriving);
    running.observer->ScannedOut(lastRefresh, video());
    for (const ArrivingKey& key : pc().arriving) KeyEntersBuffer(key.key, key.atNs);
    pc().arriving.clear();
    if (host.Closed()) EndProgram(ForcedEndStatus());
}
