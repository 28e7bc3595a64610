// The worker's script hears of the run's progress through
// Module.farrowickClip.progress(ns) at every refresh, with the emulated time
// the refresh shows; the clip itself is the program's own --clip output.
#include "hosts/web/clip_host.h"

#include <emscripten.h>

#include "board_client/board_services.h"
#include "host_interface/window_host.h"

namespace {

EM_JS(void, clip_progress, (double ns), {
    if (Module.farrowickClip) Module.farrowickClip.progress(ns);
});

} // namespace

void ClipHost::Refresh(int64_t, int64_t, int64_t atNs, const VideoState&, std::vector<ArrivingKey>&) {
    clip_progress(static_cast<double>(atNs));
}

std::unique_ptr<HostServices> OpenWindowHost(const WindowHostOptions&) { return std::make_unique<ClipHost>(); }

// The clip replays a run: it sends nothing to a board.
std::unique_ptr<BoardServices> OpenBoardServices() { return nullptr; }
