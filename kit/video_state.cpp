// The one graphics card of the machine.
#include "kit/video_state.h"

VideoState video;

void ResetVideo() {
    // Field by field: the 1 MB of video memory is no temporary to copy.
    video.memory.fill(0);
    video.drawPage = 0;
    video.shownPage = 0;
    video.dac = {};
    video.dacIndex = 0;
    video.dacComponent = 0;
    video.discHalfWidths.clear();
}
