// The clip's host: the program run headless inside a worker of the page, as
// fast as it goes, handing every refresh's shown page and colours to the
// worker's script, which picks the clip's frames and encodes them
// (clip_worker.js). No keys come but the recording's; no sound, no pacing.
#pragma once

#include "host_interface/host.h"

class ClipHost : public HostServices {
public:
    ~ClipHost() override;

    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    // No keys come but the recording's; no pacing, no sound: the defaults.
};
