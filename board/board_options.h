// The command line of farrowick-board.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct BoardOptions {
    int port = 8080;
    std::string portFile; // keeps the port from one start to the next; --port is then the first tried
    std::string listen = "127.0.0.1";
    std::string data;     // the SQLite store's folder
    std::string database; // a postgresql:// address instead
    std::string site;
    int workers = 1;
    bool http = true;
    int rate = 30;
    std::string verifier;        // "" for the farrowick beside this program
    int leaseSeconds = 0;        // 0: as the longest run needs
    int verifierMemoryMb = 1024; // 0 for no limit
    bool help = false;
    // One-shot commands on the store (--data or --database): they act, say
    // what they did, and exit.
    std::string backup;  // copy the SQLite store into this new file
    std::string hide;    // take this run off the boards
    std::string unhide;  // put it back
    std::string banName; // no run may have this name (or one that looks like it)
};

// The options, or nullopt with the message in error.
std::optional<BoardOptions> ParseBoardOptions(const std::vector<std::string>& arguments, std::string& error);
const char* BoardUsage();
