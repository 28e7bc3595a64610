// Headless: no window, no sound, no real time. The machine runs as fast as
// the computer allows, and no key comes but those the program puts in.
#pragma once

#include "host/host.h"

class HeadlessHost : public Host {
public:
    void PaceTo(int64_t) override {}
    void Refresh(int64_t, int64_t, int64_t, const VideoState&, std::vector<ArrivingKey>&) override {}
    bool KeysMayCome() override { return false; }
    bool Closed() override { return false; }
    void PlayTone(int, int64_t) override {}
    void Notice(const MachineEvent&) override {}
    bool Tracing() override { return false; }
    void TraceLine(std::string_view) override {}
};
