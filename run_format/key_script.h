// Key scripts, the one format of a run: text, one entry a line, "MS NAME"
// (an emulated time in milliseconds, decimals allowed, and a key name),
// "clock SECONDS" or "end MS" (the time the recorded run ended; a replay ends
// there too); blank lines and lines starting with "#" are skipped. Times never
// go backwards. A recording adds what else made its run: "version N" (the
// game's behaviour version; a script without one is of version 1), "args
// "TEXT"" (the game's command line, quoted: \\ \" and \xHH for any other byte
// outside printable ASCII) and "records BASE64" (the records file as the run
// found it; its lines join up). These head lines come before the first key
// and the end line: after them they are refused. Lines end with LF, CR LF or
// CR; a UTF-8 byte order mark in front is skipped.
// A line holds at most keyScriptLineLimit bytes, a script at most
// keyScriptSizeLimit: a script is read line by line and never held whole,
// and a pipe without end is read no further than that.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run_format/key_text.h"
#include "run_format/quoted_text.h" // what messages quote of a script

// A key of a script in 16 bytes: a script of 16 MB holds four million.
class ScriptKey {
public:
    ScriptKey() = default;
    ScriptKey(const KeyText& key) // NOLINT(google-explicit-constructor): a key is a key
        : size_(static_cast<uint8_t>(std::min<size_t>(key.size(), 2))) {
        for (size_t i = 0; i < size_; ++i) bytes_[i] = key[i];
    }
    operator KeyText() const { return KeyText(bytes_.data(), size_); } // NOLINT(google-explicit-constructor)
    bool operator==(const ScriptKey&) const = default;

private:
    std::array<char, 2> bytes_{};
    uint8_t size_ = 0;
};

struct ScheduledKey {
    int64_t ns = 0; // enters the buffer at the first refresh at or after this time
    ScriptKey key;
};

// The game's behaviour version: a run of another version would not replay
// as it went, and is refused.
inline constexpr int behaviourVersion = 1;
// The most of the records file a run carries.
inline constexpr size_t runRecordsLimit = 64 * 1024;
// A command line is written in args lines of at most this many of its bytes
// (quoted, at most four bytes a byte: a line within keyScriptLineLimit), the
// parts of one command line on lines that follow each other; a run's command
// line holds at most runCommandLineLimit bytes, more than a system hands over.
inline constexpr size_t runArgsPartLimit = 1000;
inline constexpr size_t runCommandLineLimit = size_t{4} << 20;

inline constexpr size_t keyScriptLineLimit = 4096;
static_assert(runArgsPartLimit * 4 + 8 <= keyScriptLineLimit, "an args part, quoted, fits its line");
inline constexpr size_t keyScriptSizeLimit = size_t{16} << 20;

struct KeyScript {
    int version = behaviourVersion;
    std::optional<double> clockSeconds;
    std::optional<std::string> commandLine; // as DOS hands it over
    std::optional<std::string> records;     // the records file's bytes at the start
    std::deque<ScheduledKey> keys;          // no copies on the way: at most one key in memory each
    std::optional<int64_t> endNs;
};

// Reads a script; false with "NAME:LINE: what is wrong" in error. What the
// message quotes of the script is shortened, its control bytes escaped.
bool ParseKeyScript(std::string_view text, const std::string& name, KeyScript& script,
                    std::string& error);
// A plain file or a pipe (--keys /dev/stdin); anything else, a pipe that no
// program writes to and a script longer than keyScriptSizeLimit are refused
// with a message naming the file. A pipe whose writer stalls is waited for
// until stopAsked says so (a stop signal), within files/line_reader.h's
// stopCheckMs; the read then fails.
bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error,
                       const std::function<bool()>& stopAsked = {});

// The lines a recording writes, newline included.
// The head of a run: its version, clock, command line and records (if any).
std::string RunHeadLines(double clockSeconds, const std::string& commandLine,
                         const std::optional<std::string>& records);
// A whole run as text.
std::string RunText(const KeyScript& run);
std::string KeyScriptClockLine(double seconds);
std::string KeyScriptEntryLine(int64_t ns, const KeyText& key);
std::string KeyScriptEndLine(int64_t ns);
