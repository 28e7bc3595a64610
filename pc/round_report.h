// What a program on the machine says of its rounds, for whoever watches it
// (a verifier of runs): events, not lines of the event log.
#pragma once

#include "host_interface/host.h"

void ReportRoundStart(const RoundReport& round);
void ReportRoundEnd(const RoundReport& round);
