// The text of the settings file: "name = value" lines, blank lines and
// comments. Names are read in any case; a "#" starts a comment, also after a
// value. The text is the player's: a save changes the values of the settings
// that changed and leaves every other byte as the player wrote it.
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

// A scale is 1 to 16, or auto.
inline constexpr int largestSettingsScale = 16;

// Reads the settings from the file's text. Settings it lacks keep their
// defaults, and a line it cannot use changes nothing: it adds
// "NAME:LINE: what is wrong" to problems, the file's bytes quoted. Past the
// first few such lines, one more problem counts the rest.
WindowSettings ParseSettings(std::string_view text, const std::string& name, std::vector<std::string>& problems);

// The file's text once the settings that differ between before and after
// have after's values. Each usable line of such a setting gets the new value
// in place of its old one (its spelling, spaces and comment kept); a setting
// without one gets a line of its own at the end, after what the file says of
// it. Every other line stays byte for byte, lines the reader cannot use
// included. An empty text becomes the whole commented file.
std::string ChangedSettingsText(std::string_view fileText, const WindowSettings& before, const WindowSettings& after);
