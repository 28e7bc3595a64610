// The end of a round: flames, "GAME OVER", record announcements and saves.
#pragma once

void runRoundEnd();
