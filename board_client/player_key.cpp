/*
 * Gives the player's key from the store, or makes and saves one when the kept text is missing or
 * fails IsPlayerKey, which wants exactly 32 hex digits in lower case.
 */
#include "board_client/player_key.h"

#include "board_client/stored_rounds.h"

bool IsPlayerKey(std::string_view text) {
    if (text.size() != 32) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string PlayerKey(BoardServices& services) {
    // Read at every use: the player may paste another one in meanwhile.
    if (const std::optional<std::string> kept = services.Load(playerKeyKey); kept && IsPlayerKey(*kept)) return *kept;
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    // Each byte gives two digits, high half first (0x3f becomes "3f"), so 16 bytes fill the 32
    // that IsPlayerKey demands.
    for (const uint8_t byte : services.RandomBytes(16)) {
        key += digits[byte >> 4];
        key += digits[byte & 15];
    }
    services.Save(playerKeyKey, key);
    return key;
}
