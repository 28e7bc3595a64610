#include "game/app/restart.h"

#include "game/app/flow_state.h"
#include "game/app/round_end_state.h"
#include "game/app/title_menu_state.h"
#include "game/gfx/bike_model.h"
#include "game/gfx/crash_flames.h"
#include "game/gfx/shatter_state.h"
#include "game/records/record_book.h"
#include "game/ride/ride_state.h"
#include "game/ride/round_facts_state.h"

// Nothing stays in memory from one round to the next: every state struct goes
// back to its load-time value whole, which also releases every list. No file
// is open between rounds. The main cycle then goes on with start-up.
void restartProgram() {
    flow = {};
    recordBook = {};
    scoreFileState = {};
    ride = {};
    roundFacts = {};
    bike = {};
    // The state of the title screen and of the round end is reset here too,
    // one line for each of their structs:
    titleMenu = {};
    roundEnd = {};
    crashFlames = {};
    shatter = {};
}
