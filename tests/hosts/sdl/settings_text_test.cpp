// The settings file's text: what the reader takes, what it names as wrong,
// and a save that changes only the values of the settings that changed.
#include "hosts/sdl/settings_text.h"

#include <gtest/gtest.h>

namespace {

// Gives the parser a fixed file name, which is the prefix the tests expect in its messages.
WindowSettings parsed(std::string_view text, std::vector<std::string>& problems) {
    return ParseSettings(text, "farrowick.conf", problems);
}

// Applies one change to the default settings. It takes a plain function pointer, so the lambdas
// passed to it cannot capture anything.
WindowSettings with(void (*change)(WindowSettings&)) {
    WindowSettings settings;
    change(settings);
    return settings;
}

// The words for yes are tried on mute, which is off by default, and the words for no on
// pause-on-focus-loss, which is on by default, so a line the parser ignored would fail its case.
// In "scale = 4" followed by "scale = AUTO" the later line wins and brings the default back. "1#"
// shows that a comment needs no space before it.
TEST(SettingsText, ReadsNamesInAnyCaseEveryWayOfSayingYesAndInlineComments) {
    const struct {
        const char* text;
        WindowSettings expected;
    } cases[] = {
        {"", {}},
        {"# only a comment\n\n   \n", {}},
        {"scale = 1 # small", with([](WindowSettings& s) { s.scale = 1; })},
        {"Scale=16", with([](WindowSettings& s) { s.scale = 16; })},
        {"scale = 03\r\n", with([](WindowSettings& s) { s.scale = 3; })},
        {"scale = 4\nscale = AUTO\n", {}},
        {"FULLSCREEN = yes", with([](WindowSettings& s) { s.fullscreen = true; })},
        {"mute = yes   # the beeps hurt\n", with([](WindowSettings& s) { s.mute = true; })},
        {"mute = true", with([](WindowSettings& s) { s.mute = true; })},
        {"mute = On", with([](WindowSettings& s) { s.mute = true; })},
        {"mute = 1#", with([](WindowSettings& s) { s.mute = true; })},
        {"Integer-Scale\t=\tTRUE\r", with([](WindowSettings& s) { s.integerScale = true; })},
        {"pause-on-focus-loss = off", with([](WindowSettings& s) { s.pauseOnFocusLoss = false; })},
        {"pause-on-focus-loss = FALSE", with([](WindowSettings& s) { s.pauseOnFocusLoss = false; })},
        {"pause-on-focus-loss = 0", with([](WindowSettings& s) { s.pauseOnFocusLoss = false; })},
        {"pause-on-focus-loss = No", with([](WindowSettings& s) { s.pauseOnFocusLoss = false; })},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        EXPECT_EQ(parsed(c.text, problems), c.expected) << c.text;
        EXPECT_EQ(problems, std::vector<std::string>{}) << c.text;
    }
}

TEST(SettingsText, EachBadLineIsNamedWithItsBytesQuotedAndChangesNothing) {
    const struct {
        // The line is a std::string because one case holds a zero byte: its length of 10 is given,
        // as a plain literal would end after "mute = a". Bytes outside printable ASCII must come
        // back as \x and two hex digits, so a file cannot send control sequences to a terminal
        // through a message. The two long rows of nines exceed 32 and 64 bits, and must be refused
        // instead of wrapping round into the valid range. A very long value is quoted by its first
        // 40 bytes and its full length.
        std::string line, problem;
    } cases[] = {
        {"scale = 17", "bad scale '17' (1 to 16, or auto)"},
        {"scale = 0", "bad scale '0' (1 to 16, or auto)"},
        {"scale = -2", "bad scale '-2' (1 to 16, or auto)"},
        {"scale = +2", "bad scale '+2' (1 to 16, or auto)"},
        {"scale = 2.5", "bad scale '2.5' (1 to 16, or auto)"},
        {"scale = 3x", "bad scale '3x' (1 to 16, or auto)"},
        {"scale = 99999999999", "bad scale '99999999999' (1 to 16, or auto)"},
        {"scale = 99999999999999999999999999", "bad scale '99999999999999999999999999' (1 to 16, or auto)"},
        {"scale =", "bad scale '' (1 to 16, or auto)"},
        {"fullscreen = maybe", "bad value 'maybe' for fullscreen (yes or no, true or false, on or off, 1 or 0)"},
        {"MUTE = yes no", "bad value 'yes no' for mute (yes or no, true or false, on or off, 1 or 0)"},
        {"volume = 11", "unknown setting 'volume'"},
        {"just words", "not a 'name = value' line: 'just words'"},
        {"= yes", "not a 'name = value' line: '= yes'"},
        {"\x1b]0;owned\x07 = 1", "unknown setting '\\x1b]0;owned\\x07'"},
        {"mute = y\xc3\xa9s", "bad value 'y\\xc3\\xa9s' for mute (yes or no, true or false, on or off, 1 or 0)"},
        {std::string("mute = a\0b", 10), "bad value 'a\\x00b' for mute (yes or no, true or false, on or off, 1 or 0)"},
        {"scale = " + std::string(100'000, '7'),
         "bad scale '" + std::string(40, '7') + "' (100000 bytes, cut short) (1 to 16, or auto)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        // Between two good lines, so that a bad one that ran into them would show.
        const WindowSettings settings = parsed("mute = yes\n" + c.line + "\nfullscreen = yes\n", problems);
        EXPECT_EQ(problems, std::vector<std::string>{"farrowick.conf:2: " + c.problem}) << c.line;
        EXPECT_EQ(settings, with([](WindowSettings& s) { s.mute = s.fullscreen = true; })) << c.line;
    }
}

TEST(SettingsText, AFileOfBadLinesIsNamedInPartAndCountedForTheRest) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "x\n";
    std::vector<std::string> problems;
    parsed(text, problems);
    // The first 20 bad lines are named one by one and a last entry counts the rest: 1000 - 20 =
    // 980, giving 21 entries.
    ASSERT_EQ(problems.size(), 21u);
    EXPECT_EQ(problems[19], "farrowick.conf:20: not a 'name = value' line: 'x'");
    EXPECT_EQ(problems[20], "farrowick.conf: 980 more lines it cannot use");
}

// A file as a player keeps it, with every kind of line the reader meets.
const std::string playersFile = "# my settings\r\n"
                                "Scale = 2 # small\n"
                                "  mute = yes   # the beeps hurt\n"
                                "volume = 11\n"
                                "fullscreen = maybe\n"
                                "\n"
                                "PAUSE-ON-FOCUS-LOSS=On\n"
                                "integer-scale = no";

TEST(SettingsText, ASaveChangesTheValuesThatChangedAndNoOtherByte) {
    WindowSettings before;
    std::vector<std::string> problems;
    before = parsed(playersFile, problems);
    // The two are "volume = 11", an unknown name, and "fullscreen = maybe", a bad value. The
    // settings read are scale 2, mute on and pausing on, with the rest at their defaults.
    ASSERT_EQ(problems.size(), 2u);

    WindowSettings after = before;
    // Three settings change, and each has a usable line in the file, so the save can replace the
    // values in place and has nothing to add at the end.
    after.mute = false;
    after.scale = 3;
    after.pauseOnFocusLoss = false;
    const std::string expected = "# my settings\r\n"
                                 "Scale = 3 # small\n"
                                 "  mute = no   # the beeps hurt\n"
                                 "volume = 11\n"
                                 "fullscreen = maybe\n"
                                 "\n"
                                 "PAUSE-ON-FOCUS-LOSS=Off\n"
                                 "integer-scale = no";
    // Besides the values, this holds the carriage return on the first line, the player's spacing
    // and capitals, and the missing newline at the end.
    EXPECT_EQ(ChangedSettingsText(playersFile, before, after), expected);
    EXPECT_EQ(ChangedSettingsText(playersFile, before, before), playersFile) << "nothing changed, nothing written";

    std::vector<std::string> again;
    EXPECT_EQ(parsed(expected, again), after);
    // The messages contain line numbers, so equal lists also mean that the bad lines have not
    // moved.
    EXPECT_EQ(again, problems) << "the bad lines are still there, as they were";
}

TEST(SettingsText, ASettingChangedToWhatTheFileAlreadySaysIsLeftAsWritten) {
    // Another window saved it meanwhile, in the player's own words.
    const std::string text = "fullscreen = TRUE # mine\n";
    // The window changes fullscreen from no to yes, but the file already reads as yes. The value
    // must stay "TRUE" and not be rewritten in another spelling.
    const WindowSettings after = with([](WindowSettings& s) { s.fullscreen = true; });
    EXPECT_EQ(ChangedSettingsText(text, WindowSettings{}, after), text);
}

TEST(SettingsText, ValuesAreWrittenInThePlayersOwnWords) {
    // Pairs of opposite words in the same style and capitals. Each is tried in both directions, so
    // "YES" becomes "NO" and "NO" becomes "YES".
    const struct {
        const char* from;
        const char* to;
    } cases[] = {{"yes", "no"}, {"YES", "NO"}, {"Yes", "No"}, {"true", "false"}, {"TRUE", "FALSE"},
                 {"on", "off"}, {"On", "Off"},  {"1", "0"}};
    for (const auto& c : cases) {
        const WindowSettings muted = with([](WindowSettings& s) { s.mute = true; });
        EXPECT_EQ(ChangedSettingsText(std::string("mute = ") + c.from, muted, WindowSettings{}),
                  std::string("mute = ") + c.to);
        EXPECT_EQ(ChangedSettingsText(std::string("mute = ") + c.to, WindowSettings{}, muted),
                  std::string("mute = ") + c.from);
    }
}

TEST(SettingsText, ASettingWithoutAUsableLineGetsOneAtTheEnd) {
    const WindowSettings after = with([](WindowSettings& s) { s.scale = 4; });
    // A bad line is never written over: the new line after it wins.
    for (const std::string text : {"scale = 3x\n", "scale = 3x", "# nothing here\n"}) {
        const std::string changed = ChangedSettingsText(text, WindowSettings{}, after);
        // A last line without a newline must get one first, or the added text would run into it.
        const std::string kept = text.back() == '\n' ? text : text + "\n";
        ASSERT_EQ(changed.substr(0, kept.size()), kept) << text;
        // The addition opens with an empty line and a comment explaining the setting, and ends
        // with the setting itself.
        EXPECT_EQ(changed.substr(kept.size()).rfind("\n# The window's size", 0), 0u) << changed;
        EXPECT_TRUE(changed.ends_with("\nscale = 4\n")) << changed;
        std::vector<std::string> problems;
        // Reading back gives 4 even with "3x" still in the file, because a bad line changes
        // nothing and the added one is good.
        EXPECT_EQ(parsed(changed, problems), after) << changed;
    }
}

TEST(SettingsText, AFileWrittenAnewHasEverySettingExplained) {
    const WindowSettings after = with([](WindowSettings& s) { s.fullscreen = true; });
    const std::string text = ChangedSettingsText("", WindowSettings{}, after);
    EXPECT_EQ(text.rfind("# Farrowick's settings.", 0), 0u) << text;
    // The newlines on both sides make sure a whole line is found, not the same words inside a
    // comment. Settings still at their default are written out too.
    for (const char* line : {"\nscale = auto\n", "\nfullscreen = yes\n", "\ninteger-scale = no\n", "\nmute = no\n",
                             "\npause-on-focus-loss = yes\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    std::vector<std::string> problems;
    EXPECT_EQ(parsed(text, problems), after);
    EXPECT_EQ(problems, std::vector<std::string>{});
    const WindowSettings later = with([](WindowSettings& s) { s.fullscreen = true; s.scale = 2; });
    const std::string next = ChangedSettingsText(text, after, later);
    // Only the value on the scale line changes, from "auto" to "2": four bytes become one, so the
    // text is 3 bytes shorter. A second explanation or a second scale line would make it longer.
    EXPECT_EQ(next.size(), text.size() - 3) << "the file does not grow from one save to the next";
}

} // namespace

// Splits at newlines and keeps carriage returns, so a change to a line ending shows. A final
// newline adds no empty piece: "a\n\nb\n" gives "a", "" and "b", and an empty text gives none.
std::vector<std::string> piecesOf(const std::string& text) {
    std::vector<std::string> pieces;
    size_t pos = 0;
    for (size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1)
        pieces.push_back(text.substr(pos, end - pos));
    if (pos < text.size()) pieces.push_back(text.substr(pos));
    return pieces;
}

// Files built from many kinds of lines, saved with every pair of settings:
// what changed reads back as the window has it, the rest as the file had it,
// and each old line is still there, in its place, changed at most in the
// value of a usable line.
TEST(SettingsText, ASaveOfAnyFileReadsBackAsTheFileWithTheWindowsChanges) {
    // A mix of usable lines, bad values, unknown names, comments and blanks, with several lines
    // for the same setting so that files with repeated settings come up.
    const std::string kinds[] = {
        "# a comment", "", "   ", "Scale = 2 # small", "scale=auto\r", "scale = 3x", "MUTE = On", "mute = 0",
        "mute = maybe", "fullscreen = TRUE", "volume = 11", "just words", "integer-scale=1",
        "pause-on-focus-loss = no # hm", "pause-on-focus-loss =", "= yes",
    };
    // The fields are scale, fullscreen, integerScale, mute and pauseOnFocusLoss, in that order.
    // The scales 1 and 16 are the ends of the valid range.
    const WindowSettings choices[] = {
        {}, {3, true, false, true, false}, {16, false, true, false, true}, {1, true, true, true, true}};
    // A fixed seed builds the same 300 files on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper bits, giving 0 to 32767, because the low bits of such a generator repeat
        // after very few steps.
        return (seed >> 16) & 0x7fffu;
    };
    // A line that sets something: it parses without a problem and has its '=' before any '#'.
    // Blank lines and comments parse cleanly too, which is why the '=' is looked for. Without a
    // '#' the search gives npos, the largest value, so the comparison holds.
    const auto usable = [](const std::string& line) {
        std::vector<std::string> problems;
        ParseSettings(line, "f", problems);
        return problems.empty() && line.find('=') != std::string::npos && line.find('=') < line.find('#');
    };
    for (int file = 0; file < 300; ++file) {
        std::string text;
        // Up to 7 lines, with the count drawn once before the loop. About one in five gets no
        // newline and runs into the next, which makes lines that are not in the list, such as
        // "mute = 0scale = 3x", or a file without a final newline.
        for (size_t i = 0, lines = next() % 8; i < lines; ++i)
            text += kinds[next() % std::size(kinds)] + (next() % 5 != 0 ? "\n" : "");
        std::vector<std::string> problems;
        const WindowSettings old = ParseSettings(text, "f", problems);
        for (const WindowSettings& before : choices) {
            for (const WindowSettings& after : choices) {
                const std::string saved = ChangedSettingsText(text, before, after);
                problems.clear();
                const WindowSettings now = ParseSettings(saved, "f", problems);
                // The rule of a save, for one setting: if the window changed it, its new value
                // counts, otherwise what the file said. With scale 2 in the file, a window going
                // from 3 to 16 gives 16, while one that had 3 before and after leaves 2. It takes
                // a pointer to member so that it serves the scale and the switches alike.
                const auto expected = [&](auto member) {
                    return before.*member != after.*member ? after.*member : old.*member;
                };
                EXPECT_EQ(now, (WindowSettings{expected(&WindowSettings::scale), expected(&WindowSettings::fullscreen),
                                               expected(&WindowSettings::integerScale),
                                               expected(&WindowSettings::mute),
                                               expected(&WindowSettings::pauseOnFocusLoss)}))
                    << text;
                if (before == after) {
                    // Holds even where the file disagrees with the window's settings: without a
                    // change of its own, the window writes nothing.
                    EXPECT_EQ(saved, text);
                }
                if (text.empty()) continue;
                const std::vector<std::string> oldLines = piecesOf(text), newLines = piecesOf(saved);
                // Stops the test on failure, because the loop below uses the old line numbers to
                // index the new lines. More lines are fine, as settings without a usable line are
                // added at the end.
                ASSERT_GE(newLines.size(), oldLines.size()) << text;
                for (size_t i = 0; i < oldLines.size(); ++i) {
                    if (newLines[i] == oldLines[i]) continue;
                    // A bad line, a comment or a blank must come through untouched, and a changed
                    // line must still be usable afterwards.
                    EXPECT_TRUE(usable(oldLines[i]) && usable(newLines[i])) << oldLines[i] << " -> " << newLines[i];
                    // Everything before the '=' stays, so "Scale = 2 # small" keeps its capital
                    // and its space.
                    EXPECT_EQ(newLines[i].substr(0, newLines[i].find('=')), oldLines[i].substr(0, oldLines[i].find('=')));
                }
            }
        }
    }
}
