// The display's scan-outs. Headless, a scan-out only hands keys over; the
// picture is made only when a --shot wants it or a window shows it.
#include "platform/display.h"

#include <algorithm>
#include <cstdio>

#include "platform/machine_state.h"
#include "platform/png_writer.h"
#include "platform/realtime_sync.h"
#include "platform/video_state.h"
#include "platform/window.h"

void ScanOutPicture(uint32_t* pixels) {
    std::array<uint32_t, 256> colours{};
    for (size_t i = 0; i < colours.size(); ++i) {
        const DacColour& c = video.dac[i];
        colours[i] = DacTo8Bit(c.red) << 16 | DacTo8Bit(c.green) << 8 | DacTo8Bit(c.blue);
    }
    const uint8_t* page = PageMemory(video.shownPage);
    for (int i = 0; i < screenWidth * screenHeight; ++i) pixels[i] = colours[page[i]];
}

std::vector<uint32_t> ScanOutPicture() {
    std::vector<uint32_t> pixels(static_cast<size_t>(screenWidth) * screenHeight);
    ScanOutPicture(pixels.data());
    return pixels;
}

void WriteDueShots(int64_t lastRefresh, bool atEnd) {
    std::vector<uint32_t> picture;
    while (machine.nextShot < machine.shots.size() &&
           (atEnd || machine.shots[machine.nextShot].refresh <= lastRefresh)) {
        if (picture.empty()) picture = ScanOutPicture();
        const std::string& path = machine.shots[machine.nextShot++].path;
        std::string error;
        if (!WritePicturePng(path, picture.data(), &error)) {
            std::fprintf(stderr, "farrowick: cannot write picture '%s': %s\n", path.c_str(),
                         error.c_str());
            machine.shotFailed = true;
        }
    }
}

void ScanOutRefreshes(int64_t firstRefresh, int64_t lastRefresh) {
    DeliverScriptedKeys(firstRefresh, lastRefresh);
    bool closed = false;
    if (machine.windowOpen) {
        WindowEvents events;
        PollWindowEvents(events);
        // A replay plays its script alone: the player's keys would change the run.
        if (!PlayingBackScript()) {
            for (const std::string& key : events.keys) KeyEntersBuffer(key, RefreshNs(lastRefresh));
        }
        closed = events.quit;
    }
    WriteDueShots(lastRefresh, false);
    if (machine.windowOpen) {
        SyncToRealTime(machine.sync, machine.nowNs);
        static std::vector<uint32_t> picture(static_cast<size_t>(screenWidth) * screenHeight);
        ScanOutPicture(picture.data());
        PresentPicture(picture.data());
    }
    if (closed) EndProgram(ForcedEndStatus());
}
