// The graphics card of a machine.
#include "kit/video_state.h"

void ResetVideo() {
    VideoState& card = video();
    // Field by field: the 1 MB of video memory is no temporary to copy.
    card.memory.fill(0);
    card.drawPage = 0;
    card.shownPage = 0;
    card.dac = {};
    card.dacIndex = 0;
    card.dacComponent = 0;
    card.discHalfWidths.clear();
}
