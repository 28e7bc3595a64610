// What a player's name on the board may be, and when two names are the same
// to a reader's eye.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The most characters (code points, after NFC) a name has.
inline constexpr int longestNameCharacters = 24;

// The name as the board keeps it: NFC, 1 to 24 letters, digits, spaces, '-'
// or '_' (a letter may carry a few combining accents), with at least one
// letter or digit, without spaces at its ends or two in a row, and without
// invisible (default-ignorable) characters anywhere. nullopt with the reason,
// worded for a player, in error otherwise.
std::optional<std::string> BoardName(std::string_view name, std::string& error);

// The name's confusable skeleton (UTS #39) after NFKC case folding, folded
// again: two names a reader could take for each other ("alice", "Alice",
// "аlice" with a Cyrillic а, "AIice" with a capital I, fullwidth or
// mathematical letters; "B0B" and "bob") have the same skeleton. Meant for
// names BoardName kept. Throws std::runtime_error when ICU cannot work it
// out (no memory, no data).
std::string NameSkeleton(std::string_view boardName);
