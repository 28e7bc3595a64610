// The globals of game flow.
#include "app/flow_state.h"

FlowState flow;
