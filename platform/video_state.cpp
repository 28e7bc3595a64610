// The one graphics card of the machine.
#include "platform/video_state.h"

VideoState video;
