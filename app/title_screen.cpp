// Placeholder until the title screen exists: always Arcade.
#include "app/title_screen.h"

#include "app/flow_state.h"

int16_t runTitleScreen() { return arcadeMode; }
