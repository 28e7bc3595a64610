// The display's scan-outs. Headless, a scan-out only hands keys over; the
// picture is made only when a --shot wants it or a window shows it.
#include "platform/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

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
    // The game's pictures are mostly long runs of one colour: eight pixels
    // of one index are looked up once and stored as a run.
    const uint8_t* page = PageMemory(video.shownPage);
    constexpr int count = screenWidth * screenHeight;
    static_assert(count % 8 == 0);
    for (int i = 0; i < count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, page + i, sizeof eight);
        if (eight == page[i] * 0x0101010101010101ull) {
            const uint32_t colour = colours[page[i]];
            for (int k = 0; k < 8; ++k) pixels[i + k] = colour;
        } else {
            for (int k = 0; k < 8; ++k) pixels[i + k] = colours[page[i + k]];
        }
    }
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
