#include "hosts/sdl/settings_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/user_folders.h"

namespace fs = std::filesystem;

namespace {

struct SettingLine {
    const char* name;
    const char* comment;
};

// The settings in the order the file lists them, with what the file says of each.
constexpr SettingLine settingLines[] = {
    {"scale", "# The window's size: 1 to 16 times 800 x 600, or auto for the largest that\n"
              "# fits the desktop. Ctrl+= and Ctrl+- change it while playing."},
    {"fullscreen", "# Start in fullscreen: yes or no. F11 and Alt+Enter switch while playing."},
    {"integer-scale", "# Show the picture at whole multiples only (with wider black bars), rather\n"
                      "# than filling the screen at 4:3: yes or no."},
    {"mute", "# No sound: yes or no."},
    {"pause-on-focus-loss", "# Pause when the window loses focus or is minimised: yes or no."},
};

constexpr const char* fileHeading =
    "# Farrowick's settings. The game writes this file when you change a setting\n"
    "# while playing, keeping your own lines; options on the command line win over\n"
    "# it. Lines starting with # are comments.\n";

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string valueText(const WindowSettings& settings, std::string_view name) {
    const auto yesNo = [](bool v) { return std::string(v ? "yes" : "no"); };
    if (name == "scale") return settings.scale > 0 ? std::to_string(settings.scale) : "auto";
    if (name == "fullscreen") return yesNo(settings.fullscreen);
    if (name == "integer-scale") return yesNo(settings.integerScale);
    if (name == "mute") return yesNo(settings.mute);
    return yesNo(settings.pauseOnFocusLoss);
}

bool* flagOf(WindowSettings& settings, std::string_view name) {
    if (name == "fullscreen") return &settings.fullscreen;
    if (name == "integer-scale") return &settings.integerScale;
    if (name == "mute") return &settings.mute;
    if (name == "pause-on-focus-loss") return &settings.pauseOnFocusLoss;
    return nullptr;
}

// The name of a "name = value" line, or "" for a comment, a blank or a line without "=".
std::string_view nameOfLine(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() == '#') return {};
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view{} : trim(line.substr(0, equals));
}

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

} // namespace

std::string SettingsFilePath() {
    const std::string folder = PlayersConfigFolder();
    return folder.empty() ? "" : folder + "/farrowick.conf";
}

WindowSettings ParseSettings(std::string_view text, const std::string& name, std::vector<std::string>& problems) {
    WindowSettings settings;
    int lineNumber = 0;
    for (std::string_view raw : linesOf(text)) {
        ++lineNumber;
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const auto problem = [&](const std::string& what) {
            problems.push_back(name + ":" + std::to_string(lineNumber) + ": " + what);
        };
        const std::string_view key = nameOfLine(line);
        if (key.empty()) {
            problem("not a 'name = value' line");
            continue;
        }
        const std::string value(trim(line.substr(line.find('=') + 1)));
        if (key == "scale") {
            int scale = 0;
            if (value == "auto") settings.scale = 0;
            else if (std::sscanf(value.c_str(), "%d", &scale) == 1 && std::to_string(scale) == value && scale >= 1 &&
                     scale <= 16)
                settings.scale = scale;
            else problem("bad scale '" + value + "' (1 to 16, or auto)");
        } else if (bool* flag = flagOf(settings, key)) {
            if (value == "yes") *flag = true;
            else if (value == "no") *flag = false;
            else problem("bad value '" + value + "' for " + std::string(key) + " (yes or no)");
        } else {
            problem("unknown setting '" + std::string(key) + "'");
        }
    }
    return settings;
}

std::string SettingsText(std::string_view oldText, const WindowSettings& settings) {
    std::string text;
    bool written[std::size(settingLines)] = {};
    if (oldText.empty()) text = fileHeading;
    for (std::string_view line : linesOf(oldText)) {
        const std::string_view key = nameOfLine(line);
        bool replaced = false;
        for (size_t i = 0; i < std::size(settingLines) && !key.empty(); ++i) {
            // Every line of the setting gets the value, so that none says otherwise.
            if (key != settingLines[i].name) continue;
            text += std::string(key) + " = " + valueText(settings, key) + "\n";
            written[i] = replaced = true;
        }
        if (!replaced) text += std::string(line) + "\n";
    }
    for (size_t i = 0; i < std::size(settingLines); ++i) {
        if (written[i]) continue;
        text += "\n" + std::string(settingLines[i].comment) + "\n" + settingLines[i].name + " = " +
                valueText(settings, settingLines[i].name) + "\n";
    }
    return text;
}

bool ReadSettingsFile(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    std::error_code ec;
    if (!fs::exists(path, ec) && !ec) return true;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    if (in) bytes << in.rdbuf();
    if (!in || ec) {
        error = "farrowick: cannot read the settings in " + path + ": " + std::strerror(errno);
        return false;
    }
    text = bytes.str();
    return true;
}

bool WriteSettingsFile(const std::string& path, const std::string& text, std::string& error) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string fresh = path + ".new";
    std::FILE* file = ec ? nullptr : std::fopen(fresh.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file != nullptr) ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(fresh.c_str(), path.c_str()) == 0;
    if (ok) return true;
    const std::string why = ec ? ec.message() : std::strerror(errno);
    std::remove(fresh.c_str());
    error = "farrowick: cannot save the settings in " + path + ": " + why;
    return false;
}
