// The program's options. Arguments that begin with "--" belong to the
// platform, anywhere on the line, until a lone "--", and so do the four short
// words of usage and version that every program answers; the others, joined by
// single blanks, are the game's command line.
#include "program/options.h"

#include <cmath>
#include <string_view>

#include "run_format/real_text.h"
#include "program/time_limits.h"

namespace {

// Only builds the message, such as "farrowick: a missing value for option '--log' (see --help)";
// the caller stores it and returns false.
std::string bad(std::string_view option, std::string_view what) {
    return "farrowick: " + std::string(what) + " for option '" + std::string(option) +
           "' (see --help)";
}

// Expects a name that OptionTakesValue knows. Whatever no branch claims is read as --shot at the
// end, so a new option needs both an entry in that list and a branch here. A repeated option
// overwrites its earlier value, except --shot, which adds one more.
bool setValue(Options& o, const std::string& name, const std::string& value, std::string& error) {
    // An empty field means that the option was not given, which ParseOptions and the checks on
    // output files rely on; "--log=" would otherwise pass unnoticed.
    auto needText = [&](std::string& field) {
        if (value.empty()) {
            error = bad(name, "an empty file name");
            return false;
        }
        field = value;
        return true;
    };
    if (name == "--keys") return needText(o.keysFile);
    // "record" is the players' word for the option; in the code a run is a run.
    if (name == "--record") return needText(o.runOutFile);
    if (name == "--log") return needText(o.logFile);
    if (name == "--trace") return needText(o.traceFile);
    if (name == "--dir") return needText(o.dir);
    if (name == "--link") return needText(o.linkFile);
    if (name == "--verify") return needText(o.verifyRun);
    // An empty value is accepted and counts as no --site, also for the test against --link in
    // ParseOptions.
    if (name == "--site") {
        o.site = value;
        return true;
    }
    if (name == "--clip") return needText(o.clipFile);
    if (name == "--clip-from" || name == "--clip-to") {
        // The two bounds are compared with each other only in clipBoundsMakeSense, once all
        // arguments are read, as --clip-to may come before --clip-from.
        auto v = ParseNumber(value);
        if (!v || *v < 0 || *v > static_cast<double>(latestEndMs)) {
            error = bad(name, "bad value '" + value + "' (milliseconds, 0 to " + std::to_string(latestEndMs) + ")");
            return false;
        }
        (name == "--clip-from" ? o.clipFromMs : o.clipToMs) = *v;
        return true;
    }
    if (name == "--clock") {
        auto v = ParseNumber(value);
        // 86400 would be midnight of the next day, so it is the first value refused.
        if (!v || *v < 0 || *v >= 86400) {
            error = bad(name, "bad value '" + value + "' (seconds since midnight, 0 to 86399.99)");
            return false;
        }
        o.clockSeconds = *v + 0.0; // no -0, which a recording would write as such
        return true;
    }
    if (name == "--until") {
        auto v = ParseNumber(value);
        if (!v || *v < 0 || *v > static_cast<double>(latestEndMs)) {
            error = bad(name, "bad value '" + value + "' (milliseconds, 0 to " + std::to_string(latestEndMs) + ")");
            return false;
        }
        o.untilMs = *v;
        return true;
    }
    if (name == "--scale") {
        auto v = ParseNumber(value);
        // The range is tested before the cast, so the int is exact; 2.5 differs from its floor 2
        // and is refused. As 0 is out of range, a scale of 0 after parsing can only mean that none
        // was given.
        if (!v || *v != std::floor(*v) || *v < 1 || *v > 16) {
            error = bad(name, "bad value '" + value + "' (a whole number from 1 to 16)");
            return false;
        }
        o.scale = static_cast<int>(*v);
        return true;
    }
    // --shot MS:FILE
    const size_t colon = value.find(':');
    auto ms = colon == std::string::npos ? std::nullopt : ParseNumber(value.substr(0, colon));
    // Without a colon ms is empty and ends the test at once, before colon + 1 could wrap round
    // from npos to 0. The last part refuses an empty file name, as in "1500:".
    if (!ms || *ms < 0 || *ms > static_cast<double>(latestEndMs) || colon + 1 >= value.size()) {
        error = bad(name, "bad value '" + value + "' (MS:FILE, MS from 0 to " + std::to_string(latestEndMs) + ")");
        return false;
    }
    o.shots.push_back({*ms, value.substr(colon + 1)});
    return true;
}

// Exactly these words, as programs take them: any other word that begins with
// one dash (a frame delay of -2, say) stays the game's.
bool setShortFlag(Options& o, const std::string& word) {
    if (word == "-h" || word == "-?") o.help = true;
    else if (word == "-v" || word == "-V") o.version = true;
    else return false;
    return true;
}

// Knows the names that stand alone; ParseOptions reports a false as an unknown option.
bool setFlag(Options& o, const std::string& name) {
    if (name == "--help") o.help = true;
    else if (name == "--version") o.version = true;
    else if (name == "--headless") o.headless = true;
    else if (name == "--fullscreen") o.fullscreen = true;
    else if (name == "--mute") o.mute = true;
    else if (name == "--integer-scale") o.integerScale = true;
    else return false;
    return true;
}

// A clip's bounds need the clip, and its end comes after its start.
bool clipBoundsMakeSense(const Options& o, std::string& error) {
    const char* bound = o.clipFromMs ? "--clip-from" : o.clipToMs ? "--clip-to" : nullptr;
    if (bound != nullptr && o.clipFile.empty()) {
        error = bad(bound, "no --clip FILE");
        return false;
    }
    // Without --clip-from the clip starts at 0, so "--clip-to 0" alone is refused, and so is a
    // clip from 2000 to 2000, which would hold no time.
    if (o.clipToMs && *o.clipToMs <= o.clipFromMs.value_or(0)) {
        error = bad("--clip-to", "an end at or before the start of the clip");
        return false;
    }
    return true;
}

} // namespace

// Also steers the walks in page_arguments.cpp: with a name missing here, they would take the value
// in "--name VALUE" for an argument of its own.
bool OptionTakesValue(std::string_view name) {
    for (std::string_view n : {"--keys", "--record", "--clock", "--shot", "--until", "--log", "--trace", "--dir",
                               "--scale", "--clip", "--clip-from", "--clip-to", "--link", "--site", "--verify"})
        if (n == name) return true;
    return false;
}

std::string DosCommandLine(const std::string& typed) {
    // Only blanks are stripped, not tabs, and a line of blanks alone becomes empty. The case
    // change goes by byte value, free of any locale, so bytes beyond ASCII stay as typed: "
    // secret word " gives "SECRET WORD ".
    size_t start = typed.find_first_not_of(' ');
    std::string line = start == std::string::npos ? std::string() : typed.substr(start);
    for (char& c : line)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return line;
}

// Walks the arguments once, sorting each into an option, a value or a word for the game, then
// tests what depends on several options together, since those may come in any order. Options are
// filled as they are read, so they count only after a true return. --help does not stop the walk:
// a bad option after it is still an error.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error) {
    options = {};
    std::string typed;
    bool first = true;
    bool optionsEnded = false;
    // The flag first, not an empty typed, tells whether a blank is due: the arguments "" and "x"
    // give " x".
    auto addWord = [&](const std::string& word) {
        if (!first) typed += ' ';
        typed += word;
        first = false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Comes before the word test below, which would otherwise give "-h" to the game; after a
        // lone "--" it does go there.
        if (!optionsEnded && setShortFlag(options, arg)) continue;
        if (optionsEnded || arg.rfind("--", 0) != 0) {
            addWord(arg);
            continue;
        }
        // The first lone "--" is dropped; a later one is a word of the game, caught above.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Only the first "=" splits, so a value may hold others. Without one, equals is npos and
        // the name is the whole argument.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (OptionTakesValue(name)) {
            std::string value;
            if (equals != std::string::npos) {
                value = arg.substr(equals + 1);
            } else if (i + 1 < args.size()) {
                // The next argument is the value whatever it looks like: "--log --mute" logs to a
                // file called --mute and leaves the mute flag unset.
                value = args[++i];
            } else {
                error = bad(name, "a missing value");
                return false;
            }
            if (!setValue(options, name, value, error)) return false;
        } else if (equals != std::string::npos || !setFlag(options, name)) {
            // Also reached by a plain flag with a value, such as "--mute=1"; the test for "="
            // comes first, so the flag is not set.
            error = "farrowick: unknown option '" + arg + "' (see --help)";
            return false;
        }
    }
    options.commandLine = DosCommandLine(typed);
    // Not the same as a non-empty commandLine: a single empty argument leaves that empty and makes
    // this true.
    options.commandLineTyped = !first;
    if (!options.site.empty() && options.linkFile.empty()) {
        error = bad("--site", "no --link FILE");
        return false;
    }
    // A verification writes nothing: no output, no records.
    if (!options.verifyRun.empty()) {
        // The options in this table are refused with --verify; others, such as --clock and
        // --until, pass. When several were given, the order of the table, not that of the command
        // line, decides which one is named.
        const std::pair<bool, const char*> outputs[] = {
            {!options.runOutFile.empty(), "--record"}, {!options.logFile.empty(), "--log"},
            {!options.traceFile.empty(), "--trace"},   {!options.shots.empty(), "--shot"},
            {!options.clipFile.empty(), "--clip"},     {!options.dir.empty(), "--dir"},
            {!options.keysFile.empty(), "--keys"},     {!options.linkFile.empty(), "--link"}};
        for (const auto& [given, option] : outputs)
            if (given) {
                error = bad(option, "--verify writes nothing and plays only its run, so no use");
                return false;
            }
    }
    return clipBoundsMakeSense(options, error);
}

// The limits are typed out here, while the messages of setValue print latestEndMs: when a limit
// changes there, this text has to be changed by hand.
std::string UsageText() {
    return "Usage: farrowick [OPTION]... [--] [DELAY | SECRET WORD]\n"
           "Farrowick, a stunt-bike game for an emulated 1990s PC. What follows the\n"
           "options is the game's own command line: a frame delay (extra display\n"
           "refreshes waited in every ride frame) or a secret word.\n"
           "\n"
           "  -h, -?, --help     show this text and end\n"
           "  -v, -V, --version  show the version and end\n"
           "  --fullscreen       start the window full screen\n"
           "  --scale N          scale the window by N (1 to 16)\n"
           "  --integer-scale    show the picture at whole multiples only, not filling\n"
           "                     the window or screen at 4:3\n"
           "  --mute             no sound\n"
           "  --dir DIR          run in DIR, where the records are kept (made when\n"
           "                     missing, with a fresh bikehigh.sco)\n"
           "  --record FILE      write the run to FILE: its version, clock, command line,\n"
           "                     records at the start and every key the game receives\n"
           "                     (a new file, a pipe or a device: never a file that is there)\n"
           "  --keys FILE|LINK   play a key script or a run's share link (in the window at\n"
           "                     real speed, the player's keys ignored but Esc, which\n"
           "                     stops it); never saves into the player's records\n"
           "  --link FILE        print the share link of a run file and end\n"
           "  --site URL         the page the link opens (with --link; default none)\n"
           "  --verify RUN       replay a run file or link headless, writing nothing, and\n"
           "                     print its rounds and final records as JSON\n"
           "  --headless         no window and no sound; the clock runs as fast as it can\n"
           "  --clock SECONDS    time of day at start, seconds since midnight (0 to 86399.99)\n"
           "  --until MS         end with status 0 when the emulated clock reaches MS\n"
           "                     (0 to 50000000000; headless default 600000)\n"
           "  --shot MS:FILE     write the picture shown at emulated time MS as a PNG\n"
           "                     (repeatable; MS as for --until)\n"
           "  --clip FILE.gif    write the run's pictures as an animated GIF, 30 frames a\n"
           "                     second of emulated time (the whole run by default)\n"
           "  --clip-from MS     start the clip at emulated time MS\n"
           "  --clip-to MS       end the clip at emulated time MS\n"
           "  --log FILE         write the machine's events to FILE\n"
           "  --trace FILE       write the ride's per-frame trace to FILE as CSV\n"
           "\n"
           "Keys: Up/Down choose the mode, Enter starts, Esc quits. Space is gas and B is\n"
           "brake; in the air they spin the bike. ~ multiplies the score by 1.5.\n"
           "Gamepad: south button or right trigger = Space, east button or left trigger\n"
           "= B, d-pad = arrows, Start = Enter, Back = Esc. Alt+Enter or F11: fullscreen;\n"
           "F12: screenshot; F9: the last 30 s as a GIF clip; Pause: pause (so does\n"
           "leaving the window); Ctrl+= and Ctrl+-: window scale.\n"
           "\n"
           "Records: bikehigh.sco in the folder the game runs in: with a window, unless\n"
           "--dir says otherwise, $XDG_DATA_HOME/farrowick (by default\n"
           "~/.local/share/farrowick); headless, the current folder.\n"
           "Settings: $XDG_CONFIG_HOME/farrowick/farrowick.conf (by default\n"
           "~/.config/farrowick): scale, fullscreen, integer-scale, mute and\n"
           "pause-on-focus-loss, written when one changes while playing; options win.\n"
           "\n"
           "Key scripts (a file or a pipe such as /dev/stdin, at most 16 MB): one entry a\n"
           "line, 'MS NAME' (time in milliseconds, key name), 'clock SECONDS' or 'end MS'\n"
           "(a recording ends with it, and so does its replay); blank lines and lines\n"
           "starting with # are skipped. A recording adds 'version N', 'args \"TEXT\"' and\n"
           "'records BASE64' (a run with records replays from them, in memory). Key names:\n"
           "space enter esc tab backspace up down left right home end pgup pgdn ins del\n"
           "f1..f10, a printable character for itself, chr:N and ext:N. A --clock option\n"
           "wins over the script's clock line.\n"
           "\n"
           "Exit status: 0 after Esc, a closed window, the end of a key script or --until;\n"
           "1 after an error report (File not found, Input past end of file, Overflow,\n"
           "File access denied, File too large, Disk full, Permission denied), without a\n"
           "display for the window, or when --record, --log, --trace, --shot or --clip could\n"
           "not be written; 2 for a bad option, key script, run link or --dir, a run of\n"
           "another behaviour version, an output that would overwrite the records, an\n"
           "input or another output, a --record file that is there already, or an output\n"
           "that is a pipe no program reads.\n";
}
