// Placeholder until the round end exists.
#include "app/round_end.h"

void runRoundEnd() {}
