// Key scripts: text, one entry a line, "MS NAME" (an emulated time in
// milliseconds, decimals allowed, and a key name), "clock SECONDS" or
// "end MS" (the time the recorded run ended; a replay ends there too); blank
// lines and lines starting with "#" are skipped. Times never go backwards.
// A line holds at most keyScriptLineLimit bytes, a script at most
// keyScriptSizeLimit: a script is read line by line and never held whole,
// and a pipe without end is read no further than that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host_interface/key_text.h"
#include "host_interface/quoted_text.h" // what messages quote of a script

struct ScheduledKey {
    int64_t ns = 0; // enters the buffer at the first refresh at or after this time
    KeyText key;
};

inline constexpr size_t keyScriptLineLimit = 4096;
inline constexpr size_t keyScriptSizeLimit = size_t{16} << 20;

struct KeyScript {
    std::optional<double> clockSeconds;
    std::vector<ScheduledKey> keys;
    std::optional<int64_t> endNs;
};

// Reads a script; false with "NAME:LINE: what is wrong" in error. What the
// message quotes of the script is shortened, its control bytes escaped.
bool ParseKeyScript(std::string_view text, const std::string& name, KeyScript& script,
                    std::string& error);
// A plain file or a pipe (--keys /dev/stdin); anything else, a pipe that no
// program writes to and a script longer than keyScriptSizeLimit are refused
// with a message naming the file.
bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error);

// The lines a recording writes, newline included.
std::string KeyScriptClockLine(double seconds);
std::string KeyScriptEntryLine(int64_t ns, const KeyText& key);
std::string KeyScriptEndLine(int64_t ns);
