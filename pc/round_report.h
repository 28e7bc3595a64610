// What a program on the machine says of its rounds, for whoever watches it
// (a verifier of runs): an event, not a line of the event log.
#pragma once

#include "host_interface/host.h"

void ReportRoundEnd(const RoundEnd& round);
