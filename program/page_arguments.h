// The program's command line in the browser's page, made from the page's
// address by the program itself, which alone knows its options and the
// run's link: the query's words (?clock=, ?until=, ?keys= a key script's
// address, ?record, ?log, ?trace and ?shot= outputs offered as downloads
// when it ends, ?args= the game's own words, ?mute) and the run a fragment
// shares (#run=...). The page hands these over and fetches, writes and
// offers the files named here (program/page_calls.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The page's folders in the program's file system.
inline constexpr std::string_view pageRecordsFolder = "/records";
inline constexpr std::string_view pageKeysFile = "/input/keys.txt";
inline constexpr std::string_view pageOutputFolder = "/output";
// Where a run is recorded when the address asks for no recording of its own.
inline constexpr std::string_view pageOwnRun = "/share/run.keys";

struct PageOptions {
    std::vector<std::string> args;
    std::vector<std::string> outputs;       // file names in pageOutputFolder
    std::optional<std::string> keysAddress; // fetched by the page into pageKeysFile
    bool muted = false;
};

// From the query of the page's address, with or without its "?", read as
// the browser reads it (name=value pairs by "&", "+" a blank, %XX a byte).
// A value is the program's to judge when it starts.
PageOptions PageOptionsOf(std::string_view query);

struct PageRun {
    std::vector<std::string> args;
    std::string runOutFile;               // the file the run is written into (the page's "recording")
    std::optional<std::string> sharedRun; // "#run=...", the run the page replays
};

// The arguments of one start of the page's program: a fragment that shares
// a run replays it (its link as the keys, in place of the page's keys, clock
// and the game's words, which the run carries; the records folder stays);
// and every run is recorded, into pageOwnRun unless the page's own
// arguments name a recording.
PageRun PageRunOf(std::vector<std::string> args, std::string_view fragment);

// args with every option name (among the program's own, before a lone "--")
// taken out, and then, when value has one, name value put in before the
// game's words.
std::vector<std::string> WithOption(std::vector<std::string> args, std::string_view name,
                                    const std::optional<std::string>& value);
