// What the board's client asks of its host: requests over HTTP that answer
// later (never blocking a frame), a small store of text that outlives the
// program (the page's storage), random bits, the wall clock, and the
// player's side: the words the client has for the player, and what the
// player asked of the board (a name, a discard). The page lends them through
// the web host (hosts/web/web_board_services.cpp); the tests give a fake; a
// window host with an HTTP library gives its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct BoardRequest {
    std::string method; // "GET" or "POST"
    std::string path;   // from the board's root: "/api/tickets"
    std::string body;   // JSON, or "" for none
};

// status 0: no answer at all (no network, no server, a request cut off).
struct BoardAnswer {
    uint64_t request = 0;
    int status = 0;
    std::string body;
    bool json = false;      // the answer says it is JSON (a board's, not any web server's)
    int retryAfterSeconds = 0; // the Retry-After of a 429 or 503, 0 when none
};

// What the client tells the player about one round.
struct BoardNews {
    enum class Stage { sending, kept, pending, listed, unlisted, refused, named, discarded };
    int round = -1;          // the round's index in this game; -1 for one kept from before
    Stage stage = Stage::sending;
    std::string text;        // the words, whole: "sent: being checked"
    std::string entry;       // the entry's address on the board's page, "" until there is one
    bool nameTaken = false;  // the player may give another name
};

struct PlayerWish {
    enum class Kind { name, discard };
    Kind kind = Kind::name;
    int round = -1; // in this game
    std::string name;
};

class BoardServices {
public:
    virtual ~BoardServices() = default;
    // Starts a request; its answer comes from TakeAnswers later, with the id returned.
    virtual uint64_t Send(const BoardRequest& request) = 0;
    // The answers that came since the last call.
    virtual std::vector<BoardAnswer> TakeAnswers() = 0;
    // Lets the host run for about ms (answers come meanwhile); only before the game starts.
    virtual void Wait(int ms) = 0;
    // The store: nullopt for a key never written (or a store that cannot be read).
    virtual std::optional<std::string> Load(const std::string& key) = 0;
    // false when the store refused it (full, or none).
    virtual bool Save(const std::string& key, const std::string& value) = 0;
    virtual void Forget(const std::string& key) = 0;
    // count random bytes from the system's secure source.
    virtual std::vector<uint8_t> RandomBytes(size_t count) = 0;
    // Milliseconds since 1970 (UTC), the wall clock.
    virtual int64_t NowMs() = 0;
    // The player asked for the ride of the day.
    virtual bool TodaysRide() = 0;
    // Whether a board answers here (false: the site has none), once known.
    virtual void ShowBoardHere(bool here) = 0;
    virtual void Tell(const BoardNews& news) = 0;
    virtual std::vector<PlayerWish> TakeWishes() = 0;
};

// The host's services, or nullptr where the host has no way to reach a board.
std::unique_ptr<BoardServices> OpenBoardServices();
