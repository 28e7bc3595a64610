// The ride's text lines, drawn in a fixed order so that later lines cover
// earlier ones sharing their centre.
#include "game/ride/ride_hud.h"

#include <string>

#include "game/app/flow_state.h"
#include "game/gfx/text.h"
#include "kit/kit.h"
#include "kit/numbers.h"
#include "game/records/record_book.h"
#include "game/ride/ride_state.h"
#include "game/app/game_state.h"

namespace {

constexpr int16_t topLine = 0;
constexpr int16_t bottomLine = 587;
constexpr int16_t blackOnWhite = -1;

// The bare digits, for values known to be above 0.
std::string digits(int v) { return std::to_string(v); }

} // namespace

// Jump lines read the running counts, which landingReset clears; landing lines read the landed
// values, which stay until pitchOnRamp clears them at the next ramp. Moving a line in the order
// changes which text ends up on top.
void drawRideHud() {
    const bool arcade = flow().gameMode == arcadeMode;
    const bool simulation = !arcade;
    drawCentredText(10, "Score:" + NumberText(ride().score), 400, topLine);
    if (ride().trickPoints > 0)
        drawCentredText(blackOnWhite, "Trick:" + NumberText(ride().trickPoints), 400, bottomLine);
    // Arcade only, since Simulation reports its points in the landing lines further down.
    if (ride().landingPoints > 0 && arcade)
        drawCentredText(15, "Trick:" + NumberText(ride().landingPoints), 400, bottomLine);
    if (ride().frontFlips > 0)
        drawCentredText(15, "Frontflip X" + digits(ride().frontFlips), 200, bottomLine);
    if (ride().landedFrontFlips > 0 && arcade)
        drawCentredText(15, "Frontflip X" + digits(ride().landedFrontFlips), 200, bottomLine);
    // Simulation puts landed front flips at 600, where the percentage of an imperfect landing is
    // drawn over them later.
    if (ride().landedFrontFlips > 0 && simulation)
        drawCentredText(15, "Frontflip X" + digits(ride().landedFrontFlips), 600, bottomLine);
    if (ride().backFlips > 0)
        drawCentredText(15, "Backflip X" + digits(ride().backFlips), 600, bottomLine);
    if (ride().landedBackFlips > 0 && arcade)
        drawCentredText(15, "Backflip X" + digits(ride().landedBackFlips), 600, bottomLine);
    // Shares its centre with "Nice Landing!", which goes over it when a Simulation landing reaches
    // 100 percent.
    if (ride().landedBackFlips > 0 && simulation)
        drawCentredText(15, "Backflip X" + digits(ride().landedBackFlips), 400, bottomLine);
    // Taken from the record book as it stands; the current score isn't compared with it here.
    const int16_t highScore = arcade ? recordBook().arcadeHighScore : recordBook().simHighScore;
    DrawText(drawReplace, 14, 0, "High Score:" + NumberText(highScore), 0, topLine);
    // The mode test matters because every scored Arcade landing has 100 percent too.
    if (ride().landingPercent == 100 && simulation)
        drawCentredText(blackOnWhite, "Nice Landing! " + NumberText(ride().landingPoints) + " Points!",
                        400, bottomLine);
    // A percentage of 0 means a missed trick or no landing to report, and digits expects a value
    // above 0. A 60 percent landing worth 120 points shows "60% landing." on the right and "120
    // points earned." on the left.
    if (ride().landingPercent > 0 && ride().landingPercent != 100 && simulation) {
        drawCentredText(15, digits(ride().landingPercent) + "% landing.", 600, bottomLine);
        drawCentredText(10, NumberText(ride().landingPoints) + " points earned.", 200, bottomLine);
    }
}
