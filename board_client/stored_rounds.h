// The two lists the client keeps in the host's store, as JSON text:
// - the rounds sent to the board (farrowick-board-rounds, which the board's
//   page reads and names later): newest last, at most 200;
// - the rounds kept while no board answered (farrowick-board-queue), sent
//   when one answers again.
// A list that does not read is taken as empty, never as a reason to stop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board_client/board_services.h"

inline constexpr const char* sentRoundsKey = "farrowick-board-rounds";
inline constexpr const char* keptRoundsKey = "farrowick-board-queue";
inline constexpr const char* playerKeyKey = "farrowick-player-key";
inline constexpr const char* boardNameKey = "farrowick-board-name";
inline constexpr size_t mostSentRounds = 200;
inline constexpr size_t mostKeptRounds = 50;

struct BoardPlace {
    std::optional<int> day; // on its day's board
    std::optional<int> all; // of all time
    bool operator==(const BoardPlace&) const = default;
};

// A round the board took, as the board's page reads it.
struct SentRound {
    std::string id, secret;
    bool simulation = false;
    int score = 0;
    std::string day;
    std::string name;
    std::string status = "pending";  // pending | verified | refused
    std::string category;            // live | open | "" (none yet)
    std::optional<BoardPlace> place;
    int64_t sentMs = 0;
    bool operator==(const SentRound&) const = default;
};

// What a submission carries, kept until a board takes or refuses it.
struct KeptRound {
    std::string key; // this browser's own, to find it again
    std::string run; // the text after #run= of the run's link
    int round = 0;   // its index in the run
    std::string game, roundTicket;
    bool simulation = false;
    int score = 0;
    std::string name;
    int64_t playedMs = 0;
    bool operator==(const KeptRound&) const = default;
};

std::vector<SentRound> LoadSentRounds(BoardServices& store);
// Adds it, or replaces the one of its id; the oldest go past the limit.
void SaveSentRound(BoardServices& store, const SentRound& round);
void ForgetSentRound(BoardServices& store, const std::string& id);

std::vector<KeptRound> LoadKeptRounds(BoardServices& store);
// false when the store refused it (the round then lives only while the program runs).
bool KeepRound(BoardServices& store, const KeptRound& round);
void ForgetKeptRound(BoardServices& store, const std::string& key);
