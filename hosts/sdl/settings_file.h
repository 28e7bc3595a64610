// The desktop's settings, kept in farrowick.conf in the player's config
// folder: "name = value" lines with comments. The game writes the file when
// a setting changes while playing, keeping the player's own lines and
// comments; options on the command line win over it for one run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct WindowSettings {
    int scale = 0; // 0: "auto", the largest whole scale that fits the desktop
    bool fullscreen = false;
    bool integerScale = false;
    bool mute = false;
    bool pauseOnFocusLoss = true;
    bool operator==(const WindowSettings&) const = default;
};

// farrowick.conf in PlayersConfigFolder(); "" when there is none.
std::string SettingsFilePath();

// Reads the settings from the file's text; settings it lacks keep their
// defaults. Each line it cannot use adds "NAME:LINE: what is wrong" to problems.
WindowSettings ParseSettings(std::string_view text, const std::string& name, std::vector<std::string>& problems);

// The file's text with the settings' values: each setting's line changed in
// place, the other lines kept; a setting without a line is added with its
// comment. An empty text gives the whole commented file.
std::string SettingsText(std::string_view oldText, const WindowSettings& settings);

// Reads the file; a missing file is the defaults and no problem. False with
// a message when it exists but cannot be read.
bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error);

// Writes the text beside the file and renames it into place, making the
// folder when missing: the old file stays whole when that fails. False with
// a message naming the file.
bool WriteSettingsFile(const std::string& path, const std::string& text, std::string& error);
