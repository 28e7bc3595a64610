// The keys of a run: gas and brake on the ground, spins in the air, "~".
#include "game/app/flow_state.h"
#include "game/ride/physics.h"
#include "game/ride/ride_state.h"
#include "game/ride/round_facts.h"
#include "game/app/game_state.h"

namespace {

constexpr double gasFactor = double(1.15f);
constexpr double arcadeDamping = double(1.6f);
constexpr double simulationDamping = double(1.9f);

double spinDamping() { return flow().gameMode == arcadeMode ? arcadeDamping : simulationDamping; }

// The key's own spin starts at 2 and grows by half; while the other way
// still turns, the key damps that instead.
void spin(float& own, float& other) {
    if (own == 0) own = 2.0f;
    if (other > 0) {
        other = float(double(other) / spinDamping());
    } else {
        own = float(double(own) * 1.5);
        if (own > 900 && flow().masterMode == 0) own = 900.0f;
    }
}

bool groundKeysAllowed() { return ride().rampX < 615 || ride().recovery > 0; }

} // namespace

void applyRideKey() {
    const KeyText& key = ride().frameKey;
    const bool upHigh = -double(ride().height) >= ride().rampHeight;
    if (key == " ") {
        if (upHigh) {
            spin(ride().frontSpin, ride().backSpin);
        } else {
            if (groundKeysAllowed()) ride().speed = float(double(ride().speed) * gasFactor);
            if (ride().speed > 45 && flow().masterMode == 0) ride().speed = 45.0f;
        }
    } else if (key == "b" || key == "B") {
        if (upHigh) {
            spin(ride().backSpin, ride().frontSpin);
        } else {
            if (groundKeysAllowed()) ride().speed = float(double(ride().speed) / gasFactor);
            if (ride().speed < 5) ride().speed = 5.0f;
        }
    } else if (key == "~") {
        multiplyScore();
        countBoost();
    }
}
