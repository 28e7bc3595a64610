// farrowick-board's config file (--config FILE): lines "name = value", the
// name of a long option without its "--" (port = 8080, database =
// postgresql://..., trusted-proxy = 127.0.0.1), a flag as "no-http = true"
// or "false", blank lines and "#" comments. Its settings become words of the
// command line, each with the file and line it came from, so that one parser
// checks both and names the line of a bad value.
#pragma once

#include <string>
#include <vector>

// One line of the file.
struct ConfigSetting {
    std::string option;             // "--port"
    std::vector<std::string> words; // {"--port", "8080"}, {"--no-http"}, or none for a flag set false
    std::string origin;             // "FILE:LINE"
};

struct ConfigWords {
    std::vector<ConfigSetting> settings;
    std::string warning; // what the operator should mend, or ""
};

// Reads the file at path (a plain file of at most 64 KB). False with the
// message, which names the file and the line, in error.
bool ReadBoardConfig(const std::string& path, ConfigWords& config, std::string& error);

// Whether a long option of farrowick-board is a flag, which takes no value.
bool IsBoardFlag(const std::string& name);
