// The board's client, the same for every host: a game ticket asked for
// before the game starts (it gives the game its clock), a round ticket when
// each ride starts, each round sent the moment it ends (the run so far, its
// index, both tickets, the player's key, a name, the claimed score), kept in
// the host's store while no board answers and sent when one answers again
// (with backoff), then its verdict polled for and told to the player in
// words. It never waits: it starts requests and takes their answers at
// Pump, which the host calls between the program's waits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board_client/board_services.h"
#include "board_client/stored_rounds.h"

// A round as the game ended it.
struct PlayedRound {
    bool simulation = false;
    int score = 0;
    std::string run; // the text after #run= of the run so far's link
};

// How long the game's start waits for its ticket.
inline constexpr int64_t gameTicketWaitMs = 4000;

class BoardClient {
public:
    explicit BoardClient(BoardServices& services);

    // Before the game starts: asks for the game's ticket (today: the day's clock).
    void AskGameTicket(bool today);
    // The ticket has come, or will not come in time (the game then starts on its own clock).
    bool GameTicketSettled() const { return ticketSettled_; }
    // The clock the ticket gives the game, when one came.
    std::optional<int> TicketClock() const { return ticketClock_; }
    // False once the site is known to have no board: the client then does nothing.
    bool BoardHere() const { return boardHere_; }

    // The ride of the game's next round has started (the title's Enter).
    void RoundStarted();
    // That round has ended: it is sent at once, or kept.
    void RoundEnded(const PlayedRound& round);
    // Takes the answers and the player's wishes, and sends what is due.
    void Pump();

private:
    struct Submission {
        int round = -1; // in this game; -1 for one kept from before
        KeptRound what;
        bool kept = false;        // in the store until the board takes it
        bool waitsForTicket = false;
        uint64_t request = 0;     // in flight
        int attempts = 0;
        int64_t dueMs = 0;        // the next send or poll
        bool toldKept = false;    // the player knows it is kept
        std::string id, secret;   // once the board took it
        bool done = false;        // its verdict is in (or it was refused, or discarded)
        std::string pendingName;  // given while a request of it was in flight
        bool discardWished = false; // likewise
        int polls = 0;
        std::string words;        // the last words told
    };
    enum class Asked { gameTicket, roundTicket, submission, poll, name, discard };
    struct InFlight {
        uint64_t request = 0;
        Asked what = Asked::gameTicket;
        size_t submission = 0; // its index; for a round ticket, the round's
        std::string name;      // for a name
    };

    void answered(const InFlight& asked, const BoardAnswer& answer);
    void gameTicketAnswered(const BoardAnswer& answer);
    void roundTicketAnswered(int round, const BoardAnswer& answer);
    void submissionAnswered(Submission& s, const BoardAnswer& answer);
    void pollAnswered(Submission& s, const BoardAnswer& answer);
    void nameAnswered(Submission& s, const std::string& name, const BoardAnswer& answer);
    void discardAnswered(Submission& s, const BoardAnswer& answer);
    void wished(const PlayerWish& wish);
    void send(size_t index);
    void poll(size_t index);
    void askName(size_t index, const std::string& name);
    void askDiscard(size_t index);
    void later(Submission& s, const BoardAnswer& answer);
    void tell(Submission& s, BoardNews::Stage stage, const std::string& words, bool nameTaken = false);
    uint64_t ask(Asked what, const BoardRequest& request, size_t submission = 0, const std::string& name = {});
    const std::string& playerKey();
    Submission* ofRound(int round);

    BoardServices& services_;
    std::vector<InFlight> inFlight_;
    std::vector<Submission> submissions_;
    bool ticketSettled_ = true;
    int64_t ticketDeadlineMs_ = 0;
    bool boardHere_ = true;
    std::optional<int> ticketClock_;
    std::string gameTicket_, day_;
    int roundsStarted_ = 0;
    std::string roundTicket_;       // the ride's now
    bool roundTicketAsked_ = false; // and not answered yet
    std::string playerKey_;
};
