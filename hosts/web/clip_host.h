// The clip's host: the program run inside a worker of the page, as fast as
// it goes, writing the clip with its own --clip output (the GIF encoder the
// worker loaded, program/gif_file_omggif.cpp) and telling the worker's
// script how far it has come (clip_worker.js). No keys come but the
// recording's; no sound, no pacing.
#pragma once

#include "host_interface/host.h"

class ClipHost : public HostServices {
public:
    void Refresh(int64_t firstRefresh, int64_t lastRefresh, int64_t atNs, const VideoState& card,
                 std::vector<ArrivingKey>& keys) override;
    // No keys come but the recording's; no pacing, no sound: the defaults.
};
