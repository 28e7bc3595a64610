// The worker's script takes the pictures through Module.farrowickClip:
// refresh(lastRefresh, page, colours) at every refresh and finish(page,
// colours) with the last picture when the run is over. page is the shown
// page's 800 x 600 palette indices, colours the 256 entries as 0x00RRGGBB,
// both in the program's memory and valid during the call only.
#include "hosts/web/clip_host.h"

#include <emscripten.h>

#include "host_interface/window_host.h"
#include "kit/scan_out.h"
#include "kit/video_state.h"

namespace {

EM_JS(void, clip_refresh, (double lastRefresh, const uint8_t* page, const uint32_t* colours), {
    Module.farrowickClip.refresh(lastRefresh, page, colours);
});
EM_JS(void, clip_finish, (const uint8_t* page, const uint32_t* colours), {
    Module.farrowickClip.finish(page, colours);
});

} // namespace

void ClipHost::Refresh(int64_t, int64_t lastRefresh, int64_t, const VideoState& card, std::vector<ArrivingKey>&) {
    const ScanOutColours colours = ScanOutColoursOf(card, PixelFormat::xrgb8888);
    clip_refresh(static_cast<double>(lastRefresh), ShownPageMemory(card), colours.data());
}

// The program closes its host when the run is over, the card as it ended.
ClipHost::~ClipHost() {
    const ScanOutColours colours = ScanOutColoursOf(video, PixelFormat::xrgb8888);
    clip_finish(ShownPageMemory(video), colours.data());
}

std::unique_ptr<HostServices> OpenWindowHost(const WindowHostOptions&) { return std::make_unique<ClipHost>(); }
