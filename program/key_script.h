// Key scripts: text, one entry a line, "MS NAME" (an emulated time in
// milliseconds, decimals allowed, and a key name) or "clock SECONDS"; blank
// lines and lines starting with "#" are skipped. Times never go backwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/key_text.h"

struct ScheduledKey {
    int64_t ns = 0; // enters the buffer at the first refresh at or after this time
    KeyText key;
};

struct KeyScript {
    std::optional<double> clockSeconds;
    std::vector<ScheduledKey> keys;
};

// Reads a script; false with "NAME:LINE: what is wrong" in error.
bool ParseKeyScript(std::string_view text, const std::string& name, KeyScript& script,
                    std::string& error);
bool ReadKeyScriptFile(const std::string& path, KeyScript& script, std::string& error);

// The lines a recording writes, newline included.
std::string KeyScriptClockLine(double seconds);
std::string KeyScriptEntryLine(int64_t ns, const KeyText& key);
