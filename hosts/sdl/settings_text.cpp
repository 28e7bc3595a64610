/*
 * Reads settings text into a WindowSettings, and rewrites such text with changed values while
 * leaving the rest of its bytes alone. Both directions walk the text with forEachLine and split a
 * line with partsOf, whose views point into the caller's text, so a rewrite can find the exact
 * bytes of a value. A setting is known by its index in settingLines, and its value travels as a
 * plain int between the text and the struct. Nothing here touches a file: the caller reads the
 * bytes, passes them in and writes what comes back.
 */
#include "hosts/sdl/settings_text.h"

#include <charconv>
#include <iterator>
#include <optional>

#include "run_format/quoted_text.h"

namespace {

struct SettingLine {
    std::string_view name;
    const char* comment; // what a file the game writes says of it
};

// The settings in the order the file lists them, which is also the order of
// WindowSettings' members (see valueOf).
constexpr SettingLine settingLines[] = {
    {"scale", "# The window's size: 1 to 16 times 800 x 600, or auto for the largest that\n"
              "# fits the desktop. Ctrl+= and Ctrl+- change it while playing."},
    {"fullscreen", "# Start in fullscreen: yes or no. F11 and Alt+Enter switch while playing."},
    {"integer-scale", "# Show the picture at whole multiples only (with wider black bars), rather\n"
                      "# than filling the screen at 4:3: yes or no."},
    {"mute", "# No sound: yes or no."},
    {"pause-on-focus-loss", "# Pause when the window loses focus or is minimised: yes or no."},
};
constexpr size_t settingCount = std::size(settingLines);
// Must stay the index of "scale" in settingLines: valueIn and valueText treat this one setting as
// a number and the others as flags.
constexpr size_t scaleSetting = 0;

constexpr const char* fileHeading =
    "# Farrowick's settings. The game writes this file when you change a setting\n"
    "# while playing, keeping your own lines; options on the command line win over\n"
    "# it. A # starts a comment, at the start of a line or after a value.\n";

// The words a flag may be written with; a save writes the player's own pair.
struct FlagWords {
    std::string_view on, off;
};
constexpr FlagWords flagWords[] = {{"yes", "no"}, {"true", "false"}, {"on", "off"}, {"1", "0"}};

// A file of bad lines would otherwise fill the terminal.
constexpr size_t problemsNamed = 20;

// The carriage return counts as a blank so that lines ending in \r\n parse. It then lies outside
// the value's view, and a rewrite keeps it.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Gives a view into the same characters, never a copy; ChangedSettingsText relies on this when it
// computes an offset from the value's pointer.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// ASCII only and independent of the locale; other bytes pass through unchanged.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char raised(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i])) return false;
    return true;
}

// The setting a name stands for, if any.
std::optional<size_t> settingNamed(std::string_view name) {
    for (size_t i = 0; i < settingCount; ++i)
        if (sameIgnoringCase(name, settingLines[i].name)) return i;
    return std::nullopt;
}

// Every setting's value as a number: the scale itself, a flag 0 or 1.
int valueOf(const WindowSettings& settings, size_t setting) {
    // The case numbers are indexes into settingLines, here and in setValue. A new or moved setting
    // needs the table and both switches changed together, as default quietly takes any other index
    // for the last setting.
    switch (setting) {
    case 0: return settings.scale;
    case 1: return settings.fullscreen;
    case 2: return settings.integerScale;
    case 3: return settings.mute;
    default: return settings.pauseOnFocusLoss;
    }
}

void setValue(WindowSettings& settings, size_t setting, int value) {
    switch (setting) {
    case 0: settings.scale = value; break;
    case 1: settings.fullscreen = value != 0; break;
    case 2: settings.integerScale = value != 0; break;
    case 3: settings.mute = value != 0; break;
    default: settings.pauseOnFocusLoss = value != 0; break;
    }
}

// Nothing when the text is no value for this setting. For the scale, 0 stands for auto and is
// reached only by that word: a written "0" is refused.
std::optional<int> valueIn(size_t setting, std::string_view text) {
    if (setting == scaleSetting) {
        if (sameIgnoringCase(text, "auto")) return 0;
        int scale = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
        // from_chars stops at the first character it cannot use, so the end is checked as well:
        // "2x" parses as 2 but is refused. An empty value or a number too large for int gives an
        // error.
        if (error != std::errc{} || end != text.data() + text.size() || scale < 1 || scale > largestSettingsScale)
            return std::nullopt;
        return scale;
    }
    for (const FlagWords& words : flagWords) {
        if (sameIgnoringCase(text, words.on)) return 1;
        if (sameIgnoringCase(text, words.off)) return 0;
    }
    return std::nullopt;
}

// word in the case the player wrote written in: "NO" for "YES", "Off" for "On".
std::string inCaseOf(std::string_view written, std::string_view word) {
    bool anyLetter = false, allUpper = true;
    for (char c : written) {
        // A character that neither function changes is no letter, so digits do not count towards
        // the case.
        if (lowered(c) == c && raised(c) == c) continue;
        anyLetter = true;
        allUpper = allUpper && raised(c) == c;
    }
    std::string out(word);
    if (anyLetter && allUpper) {
        for (char& c : out) c = raised(c);
    } else if (!written.empty() && raised(written.front()) == written.front() && !out.empty()) {
        // A digit gets here too, as raising leaves it equal to itself; that does no harm, since
        // "1" is only ever replaced by "0" or the reverse.
        out.front() = raised(out.front());
    }
    return out;
}

// The text of a value, in the words of the one it replaces ("" when new).
std::string valueText(size_t setting, int value, std::string_view replaced) {
    if (setting == scaleSetting) return value > 0 ? std::to_string(value) : "auto";
    for (const FlagWords& words : flagWords) {
        // Finding either word of a pair picks that pair: "off" turned on becomes "on", and "FALSE"
        // becomes "TRUE". An empty replaced text matches none and falls through to yes or no.
        if (sameIgnoringCase(replaced, words.on) || sameIgnoringCase(replaced, words.off))
            return inCaseOf(replaced, value != 0 ? words.on : words.off);
    }
    return value != 0 ? "yes" : "no";
}

enum class LineKind { blank, assignment, noAssignment };

struct SettingsLine {
    LineKind kind = LineKind::blank;
    std::string_view name, value; // views into the line; value without its blanks
};

SettingsLine partsOf(std::string_view line) {
    // The comment is cut off before the equals sign is looked for, so "# mute = yes" is blank.
    // Without a #, find gives npos and substr keeps the whole line.
    const std::string_view content = line.substr(0, line.find('#'));
    if (trimmed(content).empty()) return {};
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos || trimmed(content.substr(0, equals)).empty())
        return {LineKind::noAssignment, {}, {}};
    // Splits at the first equals sign; later ones belong to the value. "mute =" is still an
    // assignment, with an empty value that valueIn refuses.
    return {LineKind::assignment, trimmed(content.substr(0, equals)), trimmed(content.substr(equals + 1))};
}

// Calls visit(line, hasNewline) for each line of text; a last line without
// its newline is a line too.
template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
    size_t pos = 0;
    // Text that ends in a newline brings no extra empty line after it, and empty text brings no
    // visit at all.
    while (pos < text.size()) {
        const size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            visit(text.substr(pos), false);
            return;
        }
        visit(text.substr(pos, end - pos), true);
        pos = end + 1;
    }
}

std::string settingBlock(size_t setting, int value) {
    return "\n" + std::string(settingLines[setting].comment) + "\n" + std::string(settingLines[setting].name) +
           " = " + valueText(setting, value, "") + "\n";
}

} // namespace

WindowSettings ParseSettings(std::string_view text, const std::string& name, std::vector<std::string>& problems) {
    WindowSettings settings;
    int lineNumber = 0;
    size_t unnamed = 0;
    forEachLine(text, [&](std::string_view line, bool) {
        ++lineNumber;
        const SettingsLine parts = partsOf(line);
        if (parts.kind == LineKind::blank) return;
        std::string what;
        const std::optional<size_t> setting = settingNamed(parts.name);
        if (parts.kind == LineKind::noAssignment) {
            what = "not a 'name = value' line: " + QuotedForMessage(trimmed(line));
        } else if (!setting) {
            what = "unknown setting " + QuotedForMessage(parts.name);
        } else if (const std::optional<int> value = valueIn(*setting, parts.value)) {
            // A later usable line for the same setting overwrites an earlier one, while a later
            // bad line leaves the earlier value in place.
            setValue(settings, *setting, *value);
            return;
        } else if (*setting == scaleSetting) {
            what = "bad scale " + QuotedForMessage(parts.value) + " (1 to 16, or auto)";
        } else {
            what = "bad value " + QuotedForMessage(parts.value) + " for " + std::string(settingLines[*setting].name) +
                   " (yes or no, true or false, on or off, 1 or 0)";
        }
        // With 23 bad lines, the first 20 are named and one closing message counts the other 3.
        if (problems.size() < problemsNamed) problems.push_back(name + ":" + std::to_string(lineNumber) + ": " + what);
        else ++unnamed;
    });
    if (unnamed > 0) problems.push_back(name + ": " + std::to_string(unnamed) + " more lines it cannot use");
    return settings;
}

std::string ChangedSettingsText(std::string_view fileText, const WindowSettings& before, const WindowSettings& after) {
    bool changed[settingCount] = {};
    bool anyChanged = false;
    for (size_t i = 0; i < settingCount; ++i) {
        // Only differences between before and after count, so a value that came from the command
        // line and was not touched since is not written to the file.
        changed[i] = valueOf(before, i) != valueOf(after, i);
        anyChanged = anyChanged || changed[i];
    }
    if (!anyChanged) return std::string(fileText);

    std::string fresh;
    if (fileText.empty()) {
        // The whole file, every setting explained; until now they were all their defaults.
        fresh = fileHeading;
        for (size_t i = 0; i < settingCount; ++i) fresh += settingBlock(i, valueOf(WindowSettings{}, i));
        // The fresh text now goes through the same rewriting as a player's file. The view points
        // into fresh, which must therefore stay alive and unmodified until the loop is done.
        fileText = fresh;
    }
    std::string text;
    bool hasLine[settingCount] = {};
    forEachLine(fileText, [&](std::string_view line, bool hasNewline) {
        const SettingsLine parts = partsOf(line);
        const std::optional<size_t> setting =
            parts.kind == LineKind::assignment ? settingNamed(parts.name) : std::nullopt;
        const std::optional<int> value =
            setting && changed[*setting] ? valueIn(*setting, parts.value) : std::nullopt;
        // Set even when the line already holds the new value, so that no second block is added for
        // it. Every usable line of a changed setting is brought to the new value, duplicates
        // included.
        if (value) hasLine[*setting] = true;
        if (value && *value != valueOf(after, *setting)) {
            // Only the value's bytes are replaced: the name as written, the spaces and the comment stay.
            const size_t at = static_cast<size_t>(parts.value.data() - line.data());
            // For "scale = 2 # big" and a new scale of 3, at is 8: "scale = " is copied, then "3",
            // then " # big".
            text += line.substr(0, at);
            text += valueText(*setting, valueOf(after, *setting), parts.value);
            text += line.substr(at + parts.value.size());
        } else {
            text += line; // a line that cannot be used is never written over
        }
        if (hasNewline) text += '\n';
    });
    for (size_t i = 0; i < settingCount; ++i) {
        // A changed setting whose only lines have bad values gets a new block too. It goes at the
        // end, after the bad lines, and is what the next ParseSettings takes.
        if (!changed[i] || hasLine[i]) continue;
        // Without this, a last line lacking its newline would run on into the block's own leading
        // newline and lose the empty line between them.
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += settingBlock(i, valueOf(after, i));
    }
    return text;
}
