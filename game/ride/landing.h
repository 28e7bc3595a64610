// Landings: the judgement by the bike's angle, the scoring, the best tricks
// of each mode, and the "~" key.
#pragma once

enum class LandingResult { none, scored, missed, crash };

// Normalises ride.flipAngle and judges it. A crash changes nothing else; a
// missed trick or a scored landing ends with landingReset.
LandingResult judgeLanding();

// Clears the jump and starts the 20 settling frames.
void landingReset();

// The "~" key: the score times 1.5, rounded.
void multiplyScore();
