/*
 * Plays the board's side by hand to check how BoardClient gets tickets, submits rounds, retries,
 * polls for verdicts and passes on names and discards. A client call leaves a request in
 * board.sent, the test answers it by id, and the next Pump lets the client act on that answer.
 * Time moves when a test raises board.nowMs, so waits are checked to the millisecond. The store
 * map stands for what the browser remembers, and the told list collects the news meant for the
 * player. The last tests leave the client out and check the stored list and the wording directly.
 */
#include "board_client/board_client.h"

#include <gtest/gtest.h>

#include "board_client/board_words.h"
#include "board_client/player_key.h"
#include "board_client/stored_rounds.h"
#include "support/fake_board_services.h"

using json = nlohmann::json;

namespace {

// The two tickets are filled with different letters, so a body that swapped them would fail the
// comparison.
const std::string gameTicket(32, 'a');
const std::string roundTicket(32, 'b');

// A client whose game ticket came (clock 4321), in its first ride.
class BoardClientTest : public ::testing::Test {
protected:
    // The answer goes to sent.back(), so the ticket request has to be the newest one when it is
    // read. The same holds for StartRide.
    void StartGame() {
        client.AskGameTicket(false);
        board.Answer(board.sent.back().id, 200, {{"ticket", gameTicket}, {"clock", 4321}, {"day", "2027-01-04"}});
        client.Pump();
    }
    void StartRide() {
        client.RoundStarted();
        board.Answer(board.sent.back().id, 200, {{"ticket", roundTicket}});
        client.Pump();
    }
    // Needs a submission to have gone out already, because back() has nothing to return on an
    // empty list.
    uint64_t LastSubmission() const { return board.To("POST", "/api/runs").back().id; }
    // The id given here becomes part of later paths, such as /api/runs/17, and the secret of 32
    // c's is what the stored round and the naming request must repeat.
    void Take(uint64_t submission, const std::string& id = "17") {
        board.Answer(submission, 202, {{"id", id}, {"secret", std::string(32, 'c')}});
        client.Pump();
    }
    // The clock jumps by the whole span and the client is pumped once, so After(60000) gives one
    // chance to act, not sixty.
    void After(int64_t ms) {
        board.nowMs += ms;
        client.Pump();
    }

    // Has to stand before client: members are built in order of declaration and destroyed in
    // reverse, and client is built from board.
    FakeBoardServices board;
    BoardClient client{board};
};

TEST_F(BoardClientTest, ARoundGoesWithBothTicketsAndItsVerdictIsToldInWords) {
    client.AskGameTicket(true);
    EXPECT_FALSE(client.GameTicketSettled());
    EXPECT_EQ(board.sent.back().body(), (json{{"kind", "game"}, {"today", true}}));
    board.Answer(board.sent.back().id, 200, {{"ticket", gameTicket}, {"clock", 4321}, {"day", "2027-01-04"}});
    client.Pump();
    ASSERT_TRUE(client.GameTicketSettled());
    EXPECT_EQ(client.TicketClock(), 4321);
    EXPECT_EQ(board.boardHere, true);

    // The name is put in the store and never handed to the client, so the "name" in the submission
    // below can come from nowhere else.
    board.store[boardNameKey] = "Rider";
    client.RoundStarted();
    EXPECT_EQ(board.sent.back().body(), (json{{"kind", "round"}, {"game", gameTicket}}));
    board.Answer(board.sent.back().id, 200, {{"ticket", roundTicket}});
    client.Pump();
    // The first field sets the stored mode: false gives "arcade" here, and true gives "simulation"
    // in the test of kept rounds. The negative score must pass unchanged into the body and the
    // store.
    client.RoundEnded({false, -150, "RUNTEXT"});

    const json body = board.To("POST", "/api/runs").at(0).body();
    const std::string key = board.store.at(playerKeyKey);
    EXPECT_TRUE(IsPlayerKey(key));
    // The whole body is compared, so an extra or missing field fails as well as a wrong one. The
    // order of the keys does not matter to json equality.
    EXPECT_EQ(body, (json{{"run", "RUNTEXT"}, {"round", 0}, {"game", gameTicket}, {"roundTicket", roundTicket},
                          {"player", key}, {"name", "Rider"}, {"score", -150}}));
    EXPECT_EQ(board.told.back().stage, BoardNews::Stage::sending);
    EXPECT_EQ(board.told.back().round, 0);

    Take(LastSubmission());
    EXPECT_EQ(board.LastWords(), "sent: being checked");
    EXPECT_EQ(board.told.back().entry, "board.html?run=17");
    EXPECT_EQ(board.Stored(keptRoundsKey), json::array()) << "no longer kept once the board took it";
    const json stored = board.Stored(sentRoundsKey);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]["id"], "17");
    EXPECT_EQ(stored[0]["secret"], std::string(32, 'c'));
    EXPECT_EQ(stored[0]["mode"], "arcade");
    EXPECT_EQ(stored[0]["score"], -150);
    // The day comes from the answer that brought the game ticket, not from the test's clock.
    EXPECT_EQ(stored[0]["day"], "2027-01-04");
    EXPECT_EQ(stored[0]["status"], "pending");

    // Polled each second until the verdict is in, and not after it.
    EXPECT_TRUE(board.To("GET", "/api/runs/17").empty());
    After(1000);
    ASSERT_EQ(board.To("GET", "/api/runs/17").size(), 1u);
    board.Answer(board.sent.back().id, 200, {{"status", "pending"}});
    client.Pump();
    // The first poll went at 1000 ms. At 1000 + 999 = 1999 ms there is still one, and one
    // millisecond later the second goes.
    After(999);
    EXPECT_EQ(board.To("GET", "/api/runs/17").size(), 1u);
    After(1);
    ASSERT_EQ(board.To("GET", "/api/runs/17").size(), 2u);
    // Both places are given, and the words take the day's: "3rd today" rather than 17th of all
    // time.
    board.Answer(board.sent.back().id, 200,
                 {{"status", "verified"}, {"category", "live"}, {"name", "Rider"}, {"place", {{"day", 3}, {"all", 17}}}});
    client.Pump();
    EXPECT_EQ(board.LastWords(), "listed 3rd today, live");
    EXPECT_EQ(board.told.back().stage, BoardNews::Stage::listed);
    EXPECT_EQ(board.Stored(sentRoundsKey)[0]["status"], "verified");
    EXPECT_EQ(board.Stored(sentRoundsKey)[0]["category"], "live");
    EXPECT_EQ(board.Stored(sentRoundsKey)[0]["place"], (json{{"day", 3}, {"all", 17}}));
    // A verified verdict is final, so a minute later the count of polls is still 2.
    After(60000);
    EXPECT_EQ(board.To("GET", "/api/runs/17").size(), 2u);
}

TEST_F(BoardClientTest, EachRoundOfAGameHasItsIndexAndItsOwnRoundTicket) {
    StartGame();
    StartRide();
    client.RoundEnded({false, 40, "ONE"});
    // The first submission has not been answered yet. The second round must go out all the same,
    // with index 1 and the ticket of d's instead of the first ride's.
    client.RoundStarted();
    board.Answer(board.sent.back().id, 200, {{"ticket", std::string(32, 'd')}});
    client.Pump();
    client.RoundEnded({true, 90, "TWO"});
    const auto runs = board.To("POST", "/api/runs");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].body()["round"], 1);
    EXPECT_EQ(runs[1].body()["roundTicket"], std::string(32, 'd'));
    EXPECT_EQ(runs[1].body()["player"], runs[0].body()["player"]) << "one key, made once";
}

TEST_F(BoardClientTest, ARideShorterThanItsTicketsWayWaitsForIt) {
    StartGame();
    client.RoundStarted();
    // The id is saved now, because the answer comes after the ride has ended and should not depend
    // on which request is newest by then.
    const uint64_t ticketRequest = board.sent.back().id;
    client.RoundEnded({false, 40, "RUN"});
    client.Pump();
    // The round has ended but its ticket request is still open, so the submission is held back.
    // The Pump that reads the ticket releases it.
    EXPECT_TRUE(board.To("POST", "/api/runs").empty());
    board.Answer(ticketRequest, 200, {{"ticket", roundTicket}});
    client.Pump();
    ASSERT_EQ(board.To("POST", "/api/runs").size(), 1u);
    EXPECT_EQ(board.To("POST", "/api/runs")[0].body()["roundTicket"], roundTicket);
}

TEST_F(BoardClientTest, WithoutARoundTicketTheRoundStillGoes) {
    StartGame();
    client.RoundStarted();
    // A refused ticket settles the request just as a granted one does: the round no longer waits,
    // and its body leaves the field out.
    board.Answer(board.sent.back().id, 404, {{"error", "no such game ticket"}});
    client.Pump();
    client.RoundEnded({false, 40, "RUN"});
    ASSERT_EQ(board.To("POST", "/api/runs").size(), 1u);
    EXPECT_FALSE(board.To("POST", "/api/runs")[0].body().contains("roundTicket"));
}

TEST_F(BoardClientTest, AGameTicketThatDoesNotComeInTimeLeavesTheGameItsOwnClock) {
    client.AskGameTicket(false);
    const uint64_t late = board.sent.back().id;
    // One millisecond before the limit the game must still be waiting; at the limit itself it
    // settles without a clock.
    After(gameTicketWaitMs - 1);
    EXPECT_FALSE(client.GameTicketSettled());
    After(1);
    ASSERT_TRUE(client.GameTicketSettled());
    EXPECT_EQ(client.TicketClock(), std::nullopt);
    // Silence is not taken as proof that the site has no board, so rounds are still submitted.
    EXPECT_EQ(board.boardHere, true);
    // This answer is a valid ticket with clock 5, yet the clock must stay unset and the submission
    // must carry no "game", because the game has already begun on its own clock.
    board.Answer(late, 200, {{"ticket", gameTicket}, {"clock", 5}});
    client.RoundStarted();
    client.Pump();
    EXPECT_EQ(client.TicketClock(), std::nullopt) << "a late ticket is not the game's";
    client.RoundEnded({false, 40, "RUN"});
    ASSERT_EQ(board.To("POST", "/api/runs").size(), 1u);
    EXPECT_FALSE(board.To("POST", "/api/runs")[0].body().contains("game"));
}

TEST_F(BoardClientTest, ASiteWithoutABoardIsToldAndSentNothing) {
    client.AskGameTicket(false);
    // A 405 to the ticket request marks a site without a board. Status 0, used in the next test,
    // means no answer came and leaves the board counted as present.
    board.AnswerPage(board.sent.back().id, 405);
    client.Pump();
    EXPECT_TRUE(client.GameTicketSettled());
    EXPECT_FALSE(client.BoardHere());
    EXPECT_EQ(board.boardHere, false);
    // Counted once the site is known to have no board, so one more request of whatever kind would
    // break the comparison below.
    const size_t asked = board.sent.size();
    client.RoundStarted();
    client.RoundEnded({false, 40, "RUN"});
    After(60000);
    EXPECT_EQ(board.sent.size(), asked);
    // The key itself must be absent: the round is not even kept for later, since no board is there
    // to take it.
    EXPECT_EQ(board.store.count(keptRoundsKey), 0u);
    EXPECT_TRUE(board.told.empty());
}

TEST_F(BoardClientTest, ARoundPlayedWhileNoBoardAnswersIsKeptTriedAgainAndSentByTheNextGame) {
    client.AskGameTicket(false);
    board.Answer(board.sent.back().id, 0, nullptr);
    client.Pump();
    EXPECT_TRUE(client.BoardHere()) << "no answer is not a site without a board";
    client.RoundStarted();
    client.RoundEnded({true, 300, "KEPTRUN"});
    board.Answer(LastSubmission(), 0, nullptr);
    client.Pump();
    EXPECT_EQ(board.told.back().stage, BoardNews::Stage::kept);
    EXPECT_EQ(board.LastWords(),
              "not sent yet (no board answers): kept in this browser, and sent when the board answers again");
    ASSERT_EQ(board.Stored(keptRoundsKey).size(), 1u);
    EXPECT_EQ(board.Stored(keptRoundsKey)[0]["run"], "KEPTRUN");

    // Tried again after 2 s, then 4 s; the player is told once.
    After(1999);
    EXPECT_EQ(board.To("POST", "/api/runs").size(), 1u);
    After(1);
    ASSERT_EQ(board.To("POST", "/api/runs").size(), 2u);
    // A 503 is treated like no answer: the round stays kept and the wait doubles. The tries fall
    // at 0, 2000 and 2000 + 4000 = 6000 ms.
    board.Answer(LastSubmission(), 503, {{"error", "the board's store is not available; try again later"}});
    client.Pump();
    After(3999);
    EXPECT_EQ(board.To("POST", "/api/runs").size(), 2u);
    const size_t words = board.told.size();
    After(1);
    EXPECT_EQ(board.To("POST", "/api/runs").size(), 3u);
    EXPECT_EQ(board.told.size(), words);

    // The page closes; the next game finds it kept, and sends it once a board answers.
    FakeBoardServices next;
    // Just the store is carried over, as when a page closes and its memory is lost. What the later
    // client submits must therefore have been written down by the first.
    next.store = board.store;
    BoardClient later(next);
    later.AskGameTicket(false);
    later.Pump();
    EXPECT_TRUE(next.To("POST", "/api/runs").empty()) << "not before the board has answered";
    next.Answer(next.sent.back().id, 200, {{"ticket", gameTicket}, {"clock", 1}, {"day", "2027-01-05"}});
    later.Pump();
    const auto runs = next.To("POST", "/api/runs");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].body()["run"], "KEPTRUN");
    EXPECT_EQ(runs[0].body()["score"], 300);
    // The ride never got a round ticket, and the new game's ticket request must not lend it one.
    EXPECT_FALSE(runs[0].body().contains("roundTicket"));
    next.Answer(runs[0].id, 202, {{"id", "9"}, {"secret", std::string(32, 'e')}});
    later.Pump();
    // Round -1 marks news about a round from an earlier game, which has no index in this one.
    EXPECT_EQ(next.told.back().round, -1);
    EXPECT_EQ(next.LastWords(), "your round of 300 points, kept while no board answered, is sent: being checked");
    EXPECT_EQ(next.Stored(keptRoundsKey), json::array());
    EXPECT_EQ(next.Stored(sentRoundsKey)[0]["mode"], "simulation");
}

TEST_F(BoardClientTest, ABusyBoardIsAskedAgainNoSoonerThanItSays) {
    StartGame();
    StartRide();
    client.RoundEnded({false, 40, "RUN"});
    // The last argument is the wait the board asks for, in seconds. It overrides the usual first
    // retry after 2 s, so nothing goes at 29999 ms and the second try goes at 30000.
    board.Answer(LastSubmission(), 429, {{"error", "too many runs from this address; try again later"}}, 30);
    client.Pump();
    EXPECT_EQ(board.LastWords(), "not sent yet (too many runs from this address; try again later): kept in this "
                                 "browser, and sent when the board answers again");
    After(29999);
    EXPECT_EQ(board.To("POST", "/api/runs").size(), 1u);
    After(1);
    EXPECT_EQ(board.To("POST", "/api/runs").size(), 2u);
}

TEST_F(BoardClientTest, ARefusalIsToldWithItsReasonAndKeptNoLonger) {
    StartGame();
    StartRide();
    client.RoundEnded({false, 40, "RUN"});
    // Unlike a 503 or a 429, a 422 is final: the round leaves the kept list and is not tried
    // again.
    board.Answer(LastSubmission(), 422, {{"error", "the run lasts longer than the board takes"}});
    client.Pump();
    EXPECT_EQ(board.told.back().stage, BoardNews::Stage::refused);
    EXPECT_EQ(board.LastWords(), "not taken: the run lasts longer than the board takes");
    EXPECT_EQ(board.Stored(keptRoundsKey), json::array());
    After(60000);
    EXPECT_EQ(board.To("POST", "/api/runs").size(), 1u);

    // And a run the board played again and refused.
    StartRide();
    client.RoundEnded({false, 40, "RUN2"});
    Take(LastSubmission(), "18");
    After(1000);
    // This refusal arrives with status 200, as a verdict on a run already taken, so it is read
    // from the body and not from the HTTP status.
    board.Answer(board.sent.back().id, 200, {{"status", "refused"}, {"reason", "a copy of a ride already listed"}});
    client.Pump();
    EXPECT_EQ(board.LastWords(), "refused: a copy of a ride already listed");
    // Index 0 is the second ride: the first was refused on submission and never entered the sent
    // list.
    EXPECT_EQ(board.Stored(sentRoundsKey)[0]["status"], "refused");
}

TEST_F(BoardClientTest, ANameGivenInThePanelNamesTheRoundOnTheBoard) {
    StartGame();
    StartRide();
    client.RoundEnded({false, 40, "RUN"});
    Take(LastSubmission());
    // The 0 is the index of the round in this game. The client has to turn it into the board's id,
    // 17, and add the secret that came with that id.
    board.wishes.push_back({PlayerWish::Kind::name, 0, "Alice"});
    client.Pump();
    const auto named = board.To("POST", "/api/runs/17/name");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].body(), (json{{"secret", std::string(32, 'c')}, {"player", board.store.at(playerKeyKey)},
                                     {"name", "Alice"}}));
    board.Answer(named[0].id, 409, {{"error", "that name is taken"}});
    client.Pump();
    EXPECT_EQ(board.LastWords(), "not named: that name is taken");
    EXPECT_TRUE(board.told.back().nameTaken);
    EXPECT_EQ(board.store.count(boardNameKey), 0u) << "a name refused is not remembered";

    board.wishes.push_back({PlayerWish::Kind::name, 0, "Alice B"});
    client.Pump();
    board.Answer(board.sent.back().id, 200, {{"id", "17"}, {"name", "Alice B"}});
    client.Pump();
    EXPECT_EQ(board.LastWords(), "named Alice B: being checked");
    EXPECT_EQ(board.store.at(boardNameKey), "Alice B");
    EXPECT_EQ(board.Stored(sentRoundsKey)[0]["name"], "Alice B");
    // The clock has not moved since the round was taken, so this is not the one-second poll: the
    // naming itself causes it.
    EXPECT_EQ(board.sent.back().request.path, "/api/runs/17") << "its place asked for again";
}

TEST_F(BoardClientTest, ARememberedNameTakenMeanwhileDoesNotLoseTheRound) {
    board.store[boardNameKey] = "Alice";
    StartGame();
    StartRide();
    client.RoundEnded({false, 40, "RUN"});
    board.Answer(LastSubmission(), 409, {{"error", "that name is taken"}});
    client.Pump();
    EXPECT_TRUE(board.told.back().nameTaken);
    // The second submission goes in the same Pump that reads the 409, with no retry wait. The name
    // is dropped while the round ticket stays.
    const auto runs = board.To("POST", "/api/runs");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_FALSE(runs[1].body().contains("name"));
    EXPECT_EQ(runs[1].body()["roundTicket"], roundTicket);
}

TEST_F(BoardClientTest, ANameOrADiscardBeforeTheRoundIsSentGoesWithIt) {
    client.AskGameTicket(false);
    board.Answer(board.sent.back().id, 0, nullptr);
    client.Pump();
    client.RoundStarted();
    client.RoundEnded({false, 40, "RUN"});
    board.Answer(LastSubmission(), 0, nullptr);
    client.Pump();
    board.wishes.push_back({PlayerWish::Kind::name, 0, "Bob"});
    client.Pump();
    EXPECT_EQ(board.LastWords(), "named Bob: it goes with the round when it is sent");
    EXPECT_EQ(board.Stored(keptRoundsKey)[0]["name"], "Bob");
    // The first retry falls due 2 s after the failed try, and its body must be built with the name
    // given in between.
    After(2000);
    EXPECT_EQ(board.To("POST", "/api/runs").back().body()["name"], "Bob");

    // Asked while the submission is on its way: discarded once the board has taken it.
    board.wishes.push_back({PlayerWish::Kind::discard, 0, ""});
    client.Pump();
    // A discard needs the id in its path, and the board gives that out only with this answer. The
    // wish is held until then and sent in the same Pump.
    Take(LastSubmission(), "21");
    ASSERT_EQ(board.To("POST", "/api/runs/21/discard").size(), 1u);
    board.Answer(board.sent.back().id, 200, {{"id", "21"}, {"discarded", true}});
    client.Pump();
    EXPECT_EQ(board.LastWords(), "discarded: it is not on the board");
    // A discarded round is removed from the sent list, whereas a refused one stays there with its
    // status.
    EXPECT_EQ(board.Stored(sentRoundsKey), json::array());
}

TEST_F(BoardClientTest, DamagedStoreIsTakenAsEmptyAndAFullOneStillSends) {
    // Three kinds of damage: text that does not parse, a list whose entries are an object without
    // an id and a bare number, and a key of the wrong form. They are set before fresh is built, so
    // it never sees a good store.
    board.store[keptRoundsKey] = "{not json";
    board.store[sentRoundsKey] = R"([{"secret":"no id"}, 7])";
    board.store[playerKeyKey] = "not a key";
    BoardClient fresh(board);
    fresh.AskGameTicket(false);
    board.Answer(board.sent.back().id, 200, {{"ticket", gameTicket}, {"clock", 1}});
    fresh.Pump();
    EXPECT_EQ(board.To("POST", "/api/runs").size(), 0u);
    EXPECT_TRUE(IsPlayerKey(PlayerKey(board)));
    fresh.RoundStarted();
    board.Answer(board.sent.back().id, 200, {{"ticket", roundTicket}});
    fresh.Pump();
    // The round cannot be written down while the store is full, so the submission has to be made
    // from memory.
    board.storeFull = true;
    fresh.RoundEnded({false, 40, "RUN"});
    ASSERT_EQ(board.To("POST", "/api/runs").size(), 1u);
    board.storeFull = false;
    board.Answer(board.To("POST", "/api/runs")[0].id, 202, {{"id", "3"}, {"secret", "s"}});
    fresh.Pump();
    // The object without an id and the 7 are dropped when the list is read, which leaves the round
    // with id 3 alone.
    EXPECT_EQ(board.Stored(sentRoundsKey).size(), 1u) << "the damaged entries went";
}

TEST(StoredRounds, TheSentListKeepsTheNewest200) {
    FakeBoardServices store;
    // Ids 0 to 204 are saved in turn. 205 - 200 = 5, so 0 to 4 fall off the front, and the list
    // runs from "5" to "204", oldest first.
    for (int i = 0; i < 205; ++i) {
        SentRound round;
        round.id = std::to_string(i);
        SaveSentRound(store, round);
    }
    const std::vector<SentRound> kept = LoadSentRounds(store);
    ASSERT_EQ(kept.size(), mostSentRounds);
    EXPECT_EQ(kept.front().id, "5");
    EXPECT_EQ(kept.back().id, "204");
}

TEST(BoardWords, Ordinals) {
    // The last two digits decide before the last one does: 11, 12, 13 and 111 take "th", while 21
    // and 102 follow their last digit.
    const std::vector<std::pair<int, std::string>> cases = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                            {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                                            {102, "102nd"}, {111, "111th"}};
    for (const auto& [n, text] : cases) EXPECT_EQ(OrdinalText(n), text);
}

TEST(BoardWords, VerdictsInThePlayersWords) {
    // Each pair runs from the board's raw answer to the player's words. The day's place goes
    // before the place of all time, an empty name asks for one, and a null category gives the
    // reason for not being listed.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"status":"pending"})", "sent: being checked"},
        {R"({"status":"verified","category":"live","name":"A","place":{"day":3,"all":17}})", "listed 3rd today, live"},
        {R"({"status":"verified","category":"live","name":"A","place":{"day":null,"all":17}})",
         "listed 17th of all time, live"},
        {R"({"status":"verified","category":"open","openReason":"the ride was paused for 12 s","name":"A",
             "place":null})",
         "listed, open: the ride was paused for 12 s"},
        {R"({"status":"verified","category":"live","name":"","place":null})",
         "checked, live: give it a name to have it listed"},
        {R"({"status":"verified","category":null,"reason":"the round ended by Esc","name":"A","place":null})",
         "checked, not listed: the round ended by Esc"},
        {R"({"status":"refused","reason":"does not replay to the claimed score"})",
         "refused: does not replay to the claimed score"},
    };
    for (const auto& [answer, words] : cases) {
        RunVerdict verdict;
        ASSERT_TRUE(ReadRunVerdict(answer, verdict)) << answer;
        EXPECT_EQ(VerdictWords(verdict), words) << answer;
    }
    RunVerdict none;
    // An empty text, a list, an unknown status and a web page must all be turned down by the
    // return value; what is left in none is not looked at.
    for (const char* bad : {"", "[]", R"({"status":"lost"})", "<html>"}) EXPECT_FALSE(ReadRunVerdict(bad, none)) << bad;
}

} // namespace
