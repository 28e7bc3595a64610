// How a round ended: the rider crashed (the game then saves its records), the
// player pressed Esc (the game ends at once, saving nothing), or the run's
// end cut the machine off during it.
#pragma once

enum class RoundEnding { crash, esc, cut };
