// The player's key: 128 random bits in 32 hex digits, made once and kept in
// the host's store (farrowick-player-key), sent with every submission and
// with every naming or discard. The board keeps only its hash; a player who
// copies it to another browser (the page's Help) owns the same names there.
#pragma once

#include <string>
#include <string_view>

#include "board_client/board_services.h"

bool IsPlayerKey(std::string_view text);
// The kept key, or a new one (kept when the store takes it).
std::string PlayerKey(BoardServices& services);
