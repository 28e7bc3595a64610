// The globals of game flow.
#include "game/app/flow_state.h"

FlowState flow;
