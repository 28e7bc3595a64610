// The program's own options (arguments beginning with "--") and the game's
// command line (the rest, as DOS hands it over).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ShotRequest {
    double ms = 0;
    std::string path;
};

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool fullscreen = false;
    bool mute = false;
    bool integerScale = false;
    int scale = 0;
    std::string keysFile;
    std::string runOutFile;
    std::string logFile;
    std::string traceFile;
    std::string dir;
    std::optional<double> clockSeconds;
    std::optional<double> untilMs;
    std::vector<ShotRequest> shots;
    std::string clipFile; // --clip, between --clip-from and --clip-to
    std::optional<double> clipFromMs, clipToMs;
    std::string commandLine; // as DOS hands it over
    bool commandLineTyped = false; // a word of it was given
    std::string linkFile;          // --link: print the link of this run file
    std::string site;              // --site: the page of the link
    std::string verifyRun;         // --verify: a run file or link
};

// Reads the arguments that follow the program's name. False with a one-line
// message naming the option and --help when an option is unknown or its value bad.
bool ParseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

// Whether an option takes a value: "--name VALUE" or "--name=VALUE".
bool OptionTakesValue(std::string_view name);

// The text of --help, one line for every option.
std::string UsageText();

// The command line as DOS hands it to the game: blanks in front removed, a to
// z upper-cased, blanks at the end kept.
std::string DosCommandLine(const std::string& typed);

// ParseNumber: a whole decimal number, finite (the run's format reads numbers so too).
#include "run_format/real_text.h"
