// The clip's host: the program run headless inside a worker of the page, as
// fast as it goes, handing every refresh's shown page and colours to the
// worker's script, which picks the clip's frames and encodes them
// (clip_worker.js). No keys come but the recording's; no sound, no pacing.
#pragma once

#include "host/host.h"

class ClipHost : public Host {
public:
    ~ClipHost() override;

    void PaceTo(int64_t) override {}
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    bool KeysMayCome() override { return false; } // but the recording's
    bool Closed() override { return false; }
    void PlayTone(int, int64_t) override {}
    void Notice(const MachineEvent&) override {}
    bool Tracing() override { return false; }
    void TraceLine(std::string_view) override {}
};
