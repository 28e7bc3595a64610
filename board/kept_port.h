// The port a player's board keeps from one start to the next: the page's
// origin is its address and port, and the browser keeps the player's records,
// name and installed app for that origin, so a page served on a new port
// each time would lose them.
#pragma once

#include <functional>
#include <optional>
#include <string>

// How many ports from the first one are tried before giving up.
inline constexpr int keptPortSearch = 100;

struct KeptPort {
    std::optional<int> port; // the one listened on, none when none could be had
    std::string note;        // what the player should know of it, or ""
};

// Listens (through listen, which says whether the port could be had) on the
// port kept in file when it is free, else on the first free one from first
// upward, which file then keeps, unless it kept another (taken for now: the
// page on it has records of its own, so the kept one is not given up). A
// file that holds no port is said and written anew.
KeptPort ListenOnKeptPort(const std::string& file, int first, const std::function<bool(int)>& listen);
