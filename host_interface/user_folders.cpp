/*
 * Builds the paths of the player's data and config folders from environment variables, both by one
 * rule; it creates nothing on disk.
 */
#include "host_interface/user_folders.h"

#include <cstdlib>

std::string GameFolderUnder(const char* xdgVariable, const char* home, const char* fallbackUnderHome) {
    // An unset, empty or relative variable falls through to home.
    if (xdgVariable != nullptr && xdgVariable[0] == '/') return std::string(xdgVariable) + "/farrowick";
    if (home != nullptr && home[0] == '/') return std::string(home) + "/" + fallbackUnderHome + "/farrowick";
    return "";
}

std::string PlayersDataFolder() {
    return GameFolderUnder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}

std::string PlayersConfigFolder() {
    return GameFolderUnder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
}
