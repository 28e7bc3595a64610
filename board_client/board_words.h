// The player's words for what the board made of a round: its answer to
// GET /api/runs/ID read into a verdict, and the verdict into words
// ("listed 3rd today, live", "listed, open: the ride was paused for 12 s",
// the refusal's reason).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "board_client/stored_rounds.h"

struct RunVerdict {
    std::string status;     // pending | verified | refused
    std::string reason;     // why it was refused, or why a round is not listed
    std::string category;   // live | open | ""
    std::string openReason; // why it is open
    std::string name;
    std::string day;
    std::optional<BoardPlace> place;
};

// false when the answer is no verdict (not JSON, no status).
bool ReadRunVerdict(std::string_view body, RunVerdict& verdict);

std::string OrdinalText(int n); // 1st, 2nd, 3rd, 4th, 11th, 21st, 112th
std::string VerdictWords(const RunVerdict& verdict);
// The board's reason in an error answer ({"error": ...}), or otherwise.
std::string ErrorReason(std::string_view body, int status);
// The entry's address on the board's page, from the site's root.
std::string EntryAddress(const std::string& id);
