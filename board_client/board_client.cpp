/*
 * Carries played rounds to the board and brings their verdicts back to the player. RoundEnded
 * queues a submission and keeps a copy in the browser; Pump, which has to be called repeatedly,
 * takes in answers, then the player's wishes, then sends or polls whatever is due. ask records
 * each request in inFlight_, and answered uses that record to route its answer. A submission has
 * at most one request out at a time, marked by a nonzero request; an empty id means the board has
 * not taken it yet. Sending waits until the game ticket is settled, by an answer or by its
 * deadline.
 */
#include "board_client/board_client.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "board_client/board_words.h"
#include "board_client/player_key.h"

using json = nlohmann::json;

namespace {

// A failed send is tried again after 2 s, then twice as long each time, up to a minute.
constexpr int64_t firstRetryMs = 2000;
constexpr int64_t longestRetryMs = 60000;
// A verdict is asked for every second at first, then every five.
constexpr int64_t firstPollMs = 1000;
constexpr int64_t laterPollMs = 5000;
// Counts readable verdicts: the 20th answer that still says pending is the first to be followed by
// the longer wait.
constexpr int quickPolls = 20;

// Attempts 1, 2 and 3 wait 2, 4 and 8 seconds; the sixth would give 64 and is cut to 60. The
// board's own retry time wins when it is longer, even past the minute: 300 seconds stays 300.
int64_t backoffMs(int attempts, int retryAfterSeconds) {
    int64_t ms = firstRetryMs;
    for (int i = 1; i < attempts && ms < longestRetryMs; ++i) ms *= 2;
    ms = std::min(ms, longestRetryMs);
    return std::max<int64_t>(ms, int64_t{retryAfterSeconds} * 1000);
}

// The board answered as a board: JSON, not a page of some other server.
bool fromBoard(const BoardAnswer& a) { return a.status != 0 && a.json; }
// Worth trying again: no answer, the board busy or down, or an answer from something in its way.
bool worthRetrying(const BoardAnswer& a) { return !fromBoard(a) || a.status == 429 || a.status >= 500; }

// Parsing is told not to throw. A body that is no JSON object becomes an empty one, so callers can
// look fields up without checking first.
json bodyOf(const BoardAnswer& a) {
    json o = json::parse(a.body, nullptr, false);
    return o.is_object() ? o : json::object();
}

// A missing field and one of another type both read as empty text.
std::string textIn(const json& o, const char* name) {
    const auto found = o.find(name);
    return found != o.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Two digits for each byte, high half first: 0x3f becomes "3f".
std::string hexOf(const std::vector<uint8_t>& bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string pointsText(int score) { return std::to_string(score) + (score == 1 || score == -1 ? " point" : " points"); }

} // namespace

// Nothing is sent from here: the rounds wait in submissions_ until Pump finds the game ticket
// settled.
BoardClient::BoardClient(BoardServices& services) : services_(services) {
    // The rounds kept from before: sent once a board answers.
    for (KeptRound& kept : LoadKeptRounds(services_)) {
        Submission s;
        s.what = std::move(kept);
        s.kept = true;
        submissions_.push_back(std::move(s));
    }
}

// Callers that act on a submission store the returned id in its request field, where 0 stands for
// nothing in flight. The name is carried along because the answer to a naming request is handled
// with it.
uint64_t BoardClient::ask(Asked what, const BoardRequest& request, size_t submission, const std::string& name) {
    const uint64_t id = services_.Send(request);
    inFlight_.push_back({id, what, submission, name});
    return id;
}

// Read through the services at each call. The reference is to a member that the next call
// overwrites.
const std::string& BoardClient::playerKey() {
    playerKey_ = PlayerKey(services_);
    return playerKey_;
}

// Unsettles the ticket, which holds back sending until the answer comes or Pump passes the
// deadline set here.
void BoardClient::AskGameTicket(bool today) {
    ticketSettled_ = false;
    ticketDeadlineMs_ = services_.NowMs() + gameTicketWaitMs;
    ask(Asked::gameTicket, {"POST", "/api/tickets", json{{"kind", "game"}, {"today", today}}.dump()});
}

void BoardClient::RoundStarted() {
    // Rounds are numbered from 0, so the one now starting is roundsStarted_ - 1.
    ++roundsStarted_;
    // Cleared first, so that a round that gets no ticket cannot go out with the previous round's.
    roundTicket_.clear();
    roundTicketAsked_ = false;
    if (gameTicket_.empty() || !boardHere_) return;
    roundTicketAsked_ = true;
    // For this request the submission slot carries the round's number, not an index: the round has
    // no submission until it ends.
    ask(Asked::roundTicket, {"POST", "/api/tickets", json{{"kind", "round"}, {"game", gameTicket_}}.dump()},
        static_cast<size_t>(roundsStarted_ - 1));
}

// Queues the round just ended, with the tickets known so far. A round without a recorded run, or
// on a site without a board, is dropped.
void BoardClient::RoundEnded(const PlayedRound& round) {
    if (!boardHere_ || round.run.empty()) return;
    Submission s;
    s.round = roundsStarted_ - 1;
    // Sixteen random hex digits followed by the time: the key under which the kept copy is
    // rewritten and forgotten.
    s.what.key = hexOf(services_.RandomBytes(8)) + std::to_string(services_.NowMs());
    s.what.run = round.run;
    // If no round was started, the local number is -1 while the one sent is held at 0.
    s.what.round = std::max(0, roundsStarted_ - 1);
    s.what.game = gameTicket_;
    s.what.roundTicket = roundTicket_;
    s.what.simulation = round.simulation;
    s.what.score = round.score;
    s.what.name = services_.Load(boardNameKey).value_or("");
    s.what.playedMs = services_.NowMs();
    // Kept at once, so that a page closed now loses nothing; it goes when the board takes it.
    s.kept = KeepRound(services_, s.what);
    // A ride shorter than its ticket's way back waits for it.
    s.waitsForTicket = roundTicketAsked_;
    s.dueMs = services_.NowMs();
    submissions_.push_back(std::move(s));
    // s was moved from, so from here on the queued element is the one to use.
    Submission& added = submissions_.back();
    tell(added, BoardNews::Stage::sending, "your round of " + pointsText(round.score) + ": sending it to the board");
    // Otherwise it stays queued, and Pump sends it once the tickets are in or given up on.
    if (!added.waitsForTicket && ticketSettled_) send(submissions_.size() - 1);
}

// The order matters: answers come first because they free submissions for new requests and supply
// tickets, so that a round released by its ticket can go out in this same call.
void BoardClient::Pump() {
    const int64_t now = services_.NowMs();
    for (const BoardAnswer& answer : services_.TakeAnswers()) {
        const auto found = std::find_if(inFlight_.begin(), inFlight_.end(),
                                        [&](const InFlight& f) { return f.request == answer.request; });
        if (found == inFlight_.end()) continue; // one given up on (a late game ticket)
        // Copied before the erase, which would invalidate a reference; handling the answer can
        // also add new entries to inFlight_.
        const InFlight asked = *found;
        inFlight_.erase(found);
        answered(asked, answer);
    }
    if (!ticketSettled_ && now >= ticketDeadlineMs_) {
        ticketSettled_ = true; // the game starts on its own clock; the late answer is not used
        // With its entry gone, a late ticket finds no match in the loop above and is skipped.
        inFlight_.erase(std::remove_if(inFlight_.begin(), inFlight_.end(),
                                       [](const InFlight& f) { return f.what == Asked::gameTicket; }),
                        inFlight_.end());
        services_.ShowBoardHere(boardHere_); // it may answer later: its rounds are sent, or kept
    }
    for (const PlayerWish& wish : services_.TakeWishes()) wished(wish);
    // Wishes were handled before this check, so a round can be named or discarded even while
    // nothing may be sent.
    if (!ticketSettled_ || !boardHere_) return;
    for (size_t i = 0; i < submissions_.size(); ++i) {
        Submission& s = submissions_[i];
        // Passed over: finished rounds, those with an answer still to come, those waiting for a
        // round ticket, and those whose time has not come.
        if (s.done || s.request != 0 || s.waitsForTicket || s.dueMs > now) continue;
        if (s.id.empty()) send(i);
        else poll(i);
    }
}

void BoardClient::answered(const InFlight& asked, const BoardAnswer& answer) {
    switch (asked.what) {
    case Asked::gameTicket: return gameTicketAnswered(answer);
    // Here the slot holds a round number, so it must not be used as an index.
    case Asked::roundTicket: return roundTicketAnswered(static_cast<int>(asked.submission), answer);
    default: break;
    }
    // Submissions are marked done here rather than erased, so the index taken when the request was
    // sent still fits.
    Submission& s = submissions_[asked.submission];
    // Cleared before the handler runs, since the handler may send again at once and set it anew.
    s.request = 0;
    switch (asked.what) {
    case Asked::submission: submissionAnswered(s, answer); break;
    case Asked::poll: pollAnswered(s, answer); break;
    case Asked::name: nameAnswered(s, asked.name, answer); break;
    case Asked::discard: discardAnswered(s, answer); break;
    default: break;
    }
    // What the player asked while the answer was on its way.
    if (s.request != 0 || s.id.empty()) return;
    // A discard outranks a name wished in the meantime, which is dropped.
    if (s.discardWished) {
        s.discardWished = false;
        s.pendingName.clear();
        askDiscard(asked.submission);
    } else if (!s.pendingName.empty()) {
        // Taken out as it is read, so it is asked for once; a name the round already carries needs
        // no request.
        const std::string name = std::exchange(s.pendingName, std::string());
        if (name != s.what.name) askName(asked.submission, name);
    }
}

void BoardClient::gameTicketAnswered(const BoardAnswer& answer) {
    ticketSettled_ = true;
    const json body = bodyOf(answer);
    // Only an answer that is not JSON rules the board out. No answer at all leaves boardHere_ as
    // it was, and rounds go on being queued.
    if (answer.status != 0 && !answer.json) {
        boardHere_ = false; // a site without a board: its server answers, but not as one
    } else if (answer.status == 200 && !textIn(body, "ticket").empty()) {
        gameTicket_ = textIn(body, "ticket");
        day_ = textIn(body, "day");
        // A clock that is missing, not an integer or outside 0 to 86399 leaves ticketClock_
        // unchanged.
        if (const auto clock = body.find("clock"); clock != body.end() && clock->is_number_integer()) {
            const int seconds = clock->get<int>();
            if (seconds >= 0 && seconds <= 86399) ticketClock_ = seconds;
        }
    }
    services_.ShowBoardHere(boardHere_);
}

void BoardClient::roundTicketAnswered(int round, const BoardAnswer& answer) {
    // Without one the round is still sent, and listed open.
    const std::string ticket = answer.status == 200 ? textIn(bodyOf(answer), "ticket") : std::string();
    // An answer may arrive after the next round has begun; that round must not take the earlier
    // one's ticket.
    if (round == roundsStarted_ - 1) {
        roundTicketAsked_ = false;
        roundTicket_ = ticket;
    }
    // A round that ended before its ticket came is released here, with an empty ticket if the
    // request failed. The kept copy is rewritten so that a later session sends the ticket too.
    for (Submission& s : submissions_) {
        if (!s.waitsForTicket || s.round != round) continue;
        s.waitsForTicket = false;
        s.what.roundTicket = ticket;
        if (s.kept) KeepRound(services_, s.what);
    }
}

void BoardClient::send(size_t index) {
    Submission& s = submissions_[index];
    // The player's key is read at sending and is not part of the kept round.
    json body = {{"run", s.what.run},       {"round", s.what.round},  {"player", playerKey()},
                 {"score", s.what.score}};
    // Fields without a value are left out rather than sent empty.
    if (!s.what.game.empty()) body["game"] = s.what.game;
    if (!s.what.roundTicket.empty()) body["roundTicket"] = s.what.roundTicket;
    if (!s.what.name.empty()) body["name"] = s.what.name;
    s.request = ask(Asked::submission, {"POST", "/api/runs", body.dump()}, index);
}

// Counts the failure before working out the wait, so the first one waits 2 seconds. Failed sends
// and failed polls both come through here.
void BoardClient::later(Submission& s, const BoardAnswer& answer) {
    ++s.attempts;
    s.dueMs = services_.NowMs() + backoffMs(s.attempts, answer.retryAfterSeconds);
}

// Sorts the answer into four cases: try again later, send again without the name, refused for
// good, or taken. The kept copy is forgotten only in the last two, so a round still to be sent
// survives a closed page.
void BoardClient::submissionAnswered(Submission& s, const BoardAnswer& answer) {
    const json body = bodyOf(answer);
    if (worthRetrying(answer)) {
        later(s, answer);
        // The player is told of the delay once, not at each retry.
        if (!s.toldKept) {
            s.toldKept = true;
            const std::string why = answer.status == 0 ? "no board answers" : ErrorReason(answer.body, answer.status);
            tell(s, BoardNews::Stage::kept,
                 "not sent yet (" + why + "): kept in this browser, and sent when the board answers again");
        }
        return;
    }
    // This cannot loop: the name is now empty, so a second 409 falls through to the refusal below.
    if (answer.status == 409 && !s.what.name.empty()) {
        // The remembered name is another player's now: the round goes without it, to be named anew.
        s.what.name.clear();
        if (s.kept) KeepRound(services_, s.what);
        tell(s, BoardNews::Stage::sending, "not sent under that name: " + ErrorReason(answer.body, answer.status) +
                                               "; sending it without one, to be named anew",
             true);
        // s is an element of submissions_, so its distance from the first element is its index.
        send(static_cast<size_t>(&s - submissions_.data()));
        return;
    }
    if (answer.status != 202 || textIn(body, "id").empty()) {
        s.done = true;
        if (s.kept) ForgetKeptRound(services_, s.what.key);
        tell(s, BoardNews::Stage::refused, "not taken: " + ErrorReason(answer.body, answer.status));
        return;
    }
    // Worked out before the changes below, as it decides how the news is worded.
    const bool wasKept = s.toldKept || s.round < 0;
    s.id = textIn(body, "id");
    s.secret = textIn(body, "secret");
    if (s.kept) ForgetKeptRound(services_, s.what.key);
    s.kept = false;
    SentRound sent;
    sent.id = s.id;
    sent.secret = s.secret;
    sent.simulation = s.what.simulation;
    sent.score = s.what.score;
    sent.day = day_;
    sent.name = s.what.name;
    sent.sentMs = services_.NowMs();
    SaveSentRound(services_, sent);
    // Failures to send do not count against polling: its first failed poll waits 2 seconds again.
    s.attempts = 0;
    s.dueMs = services_.NowMs() + firstPollMs;
    tell(s, BoardNews::Stage::pending,
         wasKept ? "your round of " + pointsText(s.what.score) + ", kept while no board answered, is sent: being checked"
                 : "sent: being checked");
}

void BoardClient::poll(size_t index) {
    Submission& s = submissions_[index];
    s.request = ask(Asked::poll, {"GET", "/api/runs/" + s.id, ""}, index);
}

void BoardClient::pollAnswered(Submission& s, const BoardAnswer& answer) {
    RunVerdict verdict;
    // A 404 that is not JSON did not come from the board, and is retried like other failures.
    if (answer.status == 404 && answer.json) { // discarded meanwhile, from the board's page
        s.done = true;
        return;
    }
    if (answer.status != 200 || !ReadRunVerdict(answer.body, verdict)) {
        later(s, answer);
        return;
    }
    ++s.polls;
    // The stored record follows each readable verdict, pending ones included. If it is no longer
    // there, it is not created again.
    std::vector<SentRound> known = LoadSentRounds(services_);
    const auto stored = std::find_if(known.begin(), known.end(), [&](const SentRound& r) { return r.id == s.id; });
    if (stored != known.end()) {
        stored->status = verdict.status;
        stored->category = verdict.category;
        stored->place = verdict.place;
        // A verdict without a name does not wipe the one stored.
        if (!verdict.name.empty()) stored->name = verdict.name;
        SaveSentRound(services_, *stored);
    }
    if (verdict.status == "pending") {
        s.dueMs = services_.NowMs() + (s.polls < quickPolls ? firstPollMs : laterPollMs);
        return;
    }
    s.done = true;
    // Any verdict that is neither pending nor refused is news of a listing if it has a place, and
    // of an unlisted round if not.
    const BoardNews::Stage stage = verdict.status == "refused" ? BoardNews::Stage::refused
                                   : verdict.place             ? BoardNews::Stage::listed
                                                               : BoardNews::Stage::unlisted;
    tell(s, stage, VerdictWords(verdict));
}

void BoardClient::askName(size_t index, const std::string& name) {
    Submission& s = submissions_[index];
    s.request = ask(Asked::name, {"POST", "/api/runs/" + s.id + "/name",
                                  json{{"secret", s.secret}, {"player", playerKey()}, {"name", name}}.dump()},
                    index, name);
}

void BoardClient::nameAnswered(Submission& s, const std::string& name, const BoardAnswer& answer) {
    // Unlike a submission, a failed naming is not sent again by itself: the player is asked to
    // retry.
    if (worthRetrying(answer)) {
        tell(s, s.done ? BoardNews::Stage::listed : BoardNews::Stage::pending,
             "not named yet: " + (answer.status == 0 ? std::string("no board answers") : ErrorReason(answer.body, answer.status)) +
                 "; try again",
             true);
        return;
    }
    if (answer.status != 200) {
        tell(s, BoardNews::Stage::named, "not named: " + ErrorReason(answer.body, answer.status), true);
        return;
    }
    // The name the board answers with wins over the one asked for.
    s.what.name = textIn(bodyOf(answer), "name").empty() ? name : textIn(bodyOf(answer), "name");
    // Later rounds start with this name, which RoundEnded loads.
    services_.Save(boardNameKey, s.what.name);
    std::vector<SentRound> known = LoadSentRounds(services_);
    for (SentRound& r : known)
        if (r.id == s.id) {
            r.name = s.what.name;
            SaveSentRound(services_, r);
        }
    tell(s, BoardNews::Stage::named, "named " + s.what.name + ": being checked");
    // Its place on the board, now that it has a name.
    s.done = false;
    // A round already finished becomes active again: due now and with its count at 0, it is polled
    // by Pump at the quick pace.
    s.polls = 0;
    s.dueMs = services_.NowMs();
}

void BoardClient::discardAnswered(Submission& s, const BoardAnswer& answer) {
    // The round and its stored record stay as they were when a discard fails, and nothing retries
    // it.
    if (answer.status != 200) {
        tell(s, BoardNews::Stage::named,
             "not discarded: " + (answer.status == 0 ? std::string("no board answers")
                                                     : ErrorReason(answer.body, answer.status)));
        return;
    }
    s.done = true;
    ForgetSentRound(services_, s.id);
    tell(s, BoardNews::Stage::discarded, "discarded: it is not on the board");
}

void BoardClient::askDiscard(size_t index) {
    Submission& s = submissions_[index];
    s.request = ask(Asked::discard, {"POST", "/api/runs/" + s.id + "/discard",
                                     json{{"secret", s.secret}, {"player", playerKey()}}.dump()},
                    index);
}

// Negative numbers match nothing, so submissions without a round of this session are not found.
// The pointer is into the vector and holds only until a submission is added.
BoardClient::Submission* BoardClient::ofRound(int round) {
    for (Submission& s : submissions_)
        if (s.round == round && round >= 0) return &s;
    return nullptr;
}

// What a wish does depends on how far the round has got: not sent, on its way, or taken by the
// board. A wish for an unknown round is ignored.
void BoardClient::wished(const PlayerWish& wish) {
    Submission* s = ofRound(wish.round);
    if (s == nullptr) return;
    const size_t index = static_cast<size_t>(s - submissions_.data());
    if (wish.kind == PlayerWish::Kind::name) {
        if (!s->id.empty()) {
            if (s->request == 0) askName(index, wish.name);
            else s->pendingName = wish.name; // after the answer in flight
            return;
        }
        if (s->request != 0) { // the submission is on its way without it
            // The request already out cannot be changed, so answered asks for this name once the
            // board has given the round an id.
            s->pendingName = wish.name;
            services_.Save(boardNameKey, wish.name);
            tell(*s, BoardNews::Stage::named, "named " + wish.name + ": it goes with the round");
            return;
        }
        // Not sent yet: the name goes with it.
        s->what.name = wish.name;
        services_.Save(boardNameKey, wish.name);
        // The kept copy is rewritten, so that the name also survives a closed page.
        if (s->kept) KeepRound(services_, s->what);
        tell(*s, BoardNews::Stage::named, "named " + wish.name + ": it goes with the round when it is sent");
        return;
    }
    if (s->request != 0) { // discarded once the answer on its way is in
        s->discardWished = true;
        return;
    }
    if (!s->id.empty()) {
        askDiscard(index);
        return;
    }
    // The board never had this round, so it is enough to finish it here and forget the kept copy.
    s->done = true;
    if (s->kept) ForgetKeptRound(services_, s->what.key);
    tell(*s, BoardNews::Stage::discarded, "discarded: it was not sent");
}

// Until the board has given an id, the news goes out without an entry address.
void BoardClient::tell(Submission& s, BoardNews::Stage stage, const std::string& words, bool nameTaken) {
    s.words = words;
    services_.Tell({s.round, stage, words, s.id.empty() ? std::string() : EntryAddress(s.id), nameTaken});
}
