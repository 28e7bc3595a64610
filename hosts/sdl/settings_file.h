// The desktop's settings, kept in farrowick.conf in the player's config
// folder (see settings_text.h for its lines). The game saves a setting when
// the player changes it while playing; options on the command line win over
// the file for one run. Each save reads the file again under its lock and
// changes only the lines of the settings that changed, so that lines the
// player added meanwhile stay, and two windows never undo each other.
#pragma once

#include <cstddef>
#include <string>

#include "hosts/sdl/settings_text.h"

// The file is read only up to this size: a settings file is a few lines.
inline constexpr size_t settingsFileLimit = 64 * 1024;

// farrowick.conf in PlayersConfigFolder(); "" when there is none.
std::string SettingsFilePath();

// Reads the file's text; a missing file is empty text (the defaults) and no
// problem. False with a message when it exists but cannot be used: when it
// cannot be read, is no plain file (a pipe, a device, a folder) or is larger
// than settingsFileLimit. The game should then not write it either.
bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error);

// Saves the settings that differ between before and after, with after's
// values, into the file as it is now (see ChangedSettingsText), making its
// folder when missing. A symbolic link is saved through to the file it leads
// to and stays a link; the file keeps its mode. The save is whole or not at
// all: false with a message naming the file, which is then left as it was.
bool SaveSettingsFile(const std::string& path, const WindowSettings& before, const WindowSettings& after,
                      std::string& error);
