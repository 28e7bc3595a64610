// Where a player's things live on a desktop, as the XDG base directories say:
// the records under the data home, the settings under the config home.
#pragma once

#include <string>

// $XDG_DATA_HOME/farrowick, or ~/.local/share/farrowick; "" when neither
// variable gives an absolute folder.
std::string PlayersDataFolder();
// $XDG_CONFIG_HOME/farrowick, or ~/.config/farrowick; "" likewise.
std::string PlayersConfigFolder();

// The rule behind both: the variable's folder when it is absolute (the XDG
// rule: relative ones are ignored), else home + fallback; then "/farrowick".
std::string GameFolderUnder(const char* xdgVariable, const char* home, const char* fallbackUnderHome);
