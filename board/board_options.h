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
    int leaseSeconds = 15;       // a claim's lease, renewed every third of it while its run is verified
    int pendingMinutes = 2400;   // emulated minutes of runs waiting to be verified, from all addresses
    int addressMinutes = 240;    // and from one address
    int verifierMemoryMb = 1024; // 0 for no limit
    int threads = 4;             // HTTP threads
    int connectionsPerAddress = 32;          // 0 for no cap
    int requestSeconds = 10;                 // each request's whole arrival
    std::vector<std::string> trustedProxies; // whose X-Forwarded-For names the client
    bool help = false;
    // One-shot commands on the store (--data or --database): they act, say
    // what they did, and exit.
    std::string backup;  // copy the SQLite store into this new file
    std::string hide;    // take this run off the boards
    std::string unhide;  // put it back
    std::string banName; // no run may have this name (or one that looks like it)
    std::vector<std::string> warnings; // said at start: a config file that gives its secret away
};

// The options, or nullopt with the message in error.
std::optional<BoardOptions> ParseBoardOptions(const std::vector<std::string>& arguments, std::string& error);
const char* BoardUsage();
