// The board end to end in one process: the API, a store of each kind, the
// workers' step and a verifier child, with the board's clock set by the test.
// The runs are real links; the stand-in verifier (fake_verifier) answers
// what their args line says.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "board/api.h"
#include "board/board_rules.h"
#include "board/judge.h"
#include "board/name_rules.h"
#include "board/worker.h"
#include "board_runs.h"
#include "board_sql.h"
#include "board_stores.h"
#include "run_format/run_link.h"
#include "run_format/verified_run.h"

namespace {

using nlohmann::json;

// 2026-12-21 12:00:00 UTC.
constexpr int64_t noon = 1797854400000;

// Players' keys.
const std::string ann(32, 'a');
// A key is 32 hex digits; one of another shape is answered 400. The helpers send ann's key by
// default, so a test with several players must pass another: a name belongs to the first key that
// gives it.
const std::string bob(32, 'b');
const std::string eve(32, 'e');

// Each test gets its own store, an Api on it and a worker's settings. Requests go straight to
// Api::Handle, verifyAll plays the worker, and both read the time from now, so time passes only
// when a test moves it.
class BoardApi : public BoardStoreTest {
protected:
    void SetUp() override {
        BoardStoreTest::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that function. Without
        // this check the lines below would go on to open a store that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        store = OpenStore(location);
        // The clock is a lambda that reads now at each call, so a test moves the board's time by
        // changing the field. The 0 sets no limit on submissions for each address; the test of
        // that limit builds its own Api.
        api = std::make_unique<Api>(
            *store, [this] { return now; }, 0);
        settings.verifier.program = FARROWICK_FAKE_VERIFIER;
        // One second of CPU whatever the run's length, and 1.5 times that by the wall clock, so
        // the cases that spin or sleep end soon.
        settings.verifier.cpuSecondsBase = 1;
        settings.verifier.cpuSecondsPerEmulatedHour = 0;
        settings.verifier.wallSecondsPerCpuSecond = 1.5;
        settings.leaseMs = 60000;
        // Zero sets no memory limit. A sanitizer reserves far more address space than it uses, so
        // a limit on address space would stop the child at its start.
        if (sanitized) settings.verifier.memoryBytes = 0;
    }

    // Makes one request without HTTP. It always comes from the same address, so tests of what is
    // counted for each address call Handle themselves.
    ApiResponse call(const std::string& method, const std::string& path, const std::string& body = "",
                     std::map<std::string, std::string> query = {}, const std::string& secret = "") {
        return api->Handle({method, path, std::move(query), body, "192.0.2.1", secret});
    }
    // A submission: the player's key and round 0 unless the body says otherwise.
    json send(json body, int status = 202) {
        // Filled in only when absent, so a test can send another player or round. Bodies that must
        // lack them are sent through call instead.
        if (!body.contains("player")) body["player"] = ann;
        if (!body.contains("round")) body["round"] = 0;
        const ApiResponse r = call("POST", "/api/runs", body.dump());
        EXPECT_EQ(r.status, status) << r.body;
        return json::parse(r.body);
    }
    // Sends a named run and returns its id, or an empty string when the answer has none. The name
    // and run given here replace those in extra, while its score, player and round are kept.
    std::string submit(const std::string& name, const std::string& run, json extra = json::object()) {
        extra["name"] = name;
        extra["run"] = run;
        return send(extra).value("id", "");
    }
    // Asks for a game ticket. The answer also holds the clock the run must have, which is the
    // day's own clock when today is true.
    json gameTicket(bool today = false) {
        const ApiResponse r = call("POST", "/api/tickets", json{{"kind", "game"}, {"today", today}}.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body);
    }
    // A round ticket is asked for with its game's ticket, and its age is what times the round, so
    // take it just before moving now by the round's length.
    std::string roundTicket(const json& game) {
        const ApiResponse r = call("POST", "/api/tickets", json{{"kind", "round"}, {"game", game["ticket"]}}.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body).value("ticket", "");
    }
    // A round played as the page plays it: a round ticket at its start, sent
    // lengthMs later (its emulated length, from 300 ms into the run).
    json played(const json& game, const std::string& name, const std::string& words, int64_t lengthMs,
                const std::string& player = ann, int64_t arrivesAfter = -1) {
        // Taken before now moves: the ticket's age on arrival is then exactly the time added on
        // the next line.
        const std::string ticket = roundTicket(game);
        // A negative arrivesAfter means the round arrives as soon as it can have been ridden,
        // after lengthMs. Another value makes it early or late.
        now += arrivesAfter < 0 ? lengthMs : arrivesAfter;
        // The round starts 300 ms into the run, so a round of 30000 ms needs a run that ends at
        // 30300.
        return send({{"name", name},
                     {"player", player},
                     {"run", RunOf(words, 300 + lengthMs, game["clock"].get<double>())},
                     {"game", game["ticket"]},
                     {"roundTicket", ticket}});
    }
    // Plays the worker until no run can be claimed at this time. A run that waits after a failed
    // attempt is not claimed again while now stands still, so the loop ends; to try it again, move
    // now and call this once more.
    void verifyAll() {
        while (VerifyOnePending(*store, settings, [this] { return now; })) {
        }
    }
    // Does not check the status: for a run that is gone, the JSON returned is the error's.
    json run(const std::string& id, const std::string& secret = "") {
        return json::parse(call("GET", "/api/runs/" + id, "", {}, secret).body);
    }
    // With no category the board answers with live rounds, with no mode with arcade ones, and with
    // no rules with clean ones.
    json board(std::map<std::string, std::string> query) {
        const ApiResponse r = call("GET", "/api/board", "", std::move(query));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body)["entries"];
    }
    // Puts each entry as name:score in the order of the board, so one comparison checks who is
    // listed, with what, and in which order.
    std::vector<std::string> names(const json& entries) {
        std::vector<std::string> out;
        for (const json& e : entries)
            out.push_back(e["name"].get<std::string>() + ":" + std::to_string(e["score"].get<int>()));
        return out;
    }
    // Runs sent without tickets are listed as open, so most tests read this board and not the
    // default one.
    std::vector<std::string> open(std::map<std::string, std::string> query = {}) {
        query["category"] = "open";
        return names(board(query));
    }

    // The one clock of the API, the tickets, the leases and the verdicts, in milliseconds since
    // 1970.
    int64_t now = noon;
    // Declared before api, which is built on it: members are destroyed in reverse order, so the
    // store outlives the Api.
    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    WorkerSettings settings;
};

// Negative scores are listed below zero; ties go to the round that reached
// its score sooner, then to the one that came first.
TEST_P(BoardApi, ListsEachNamesBestCrashedRoundByScoreThenTimeReachedThenArrival) {
    // The claim of 1000 is below the 1200 that the replay gives: a claim may be too low, and the
    // board lists the replayed score.
    const std::string a = submit("Ann", RunOf("arcade:1200:r9000"), {{"score", 1000}});
    // Ann's lower round is verified too but not listed: each name has one entry on a board.
    submit("Ann", RunOf("arcade:900"));
    submit("Bob", RunOf("arcade:-150"), {{"player", bob}, {"score", -150}});
    submit("Cy", RunOf("arcade:1200:r8000"), {{"player", eve}});
    // Same score and same time reached as Ann's, so arrival decides. The clock of 1001 makes it
    // another run than hers, whose words are the same.
    submit("Di", RunOf("arcade:1200:r9000", 60000, 1001), {{"player", std::string(32, 'd')}});
    submit("Ed", RunOf("arcade:-300"), {{"player", std::string(32, 'f')}});
    submit("Flo", RunOf("simulation:700"), {{"player", std::string(32, '1')}});
    // Sending only queues a run: it stays pending until a worker's step replays it.
    EXPECT_EQ(run(a)["status"], "pending");
    verifyAll();

    // Three rounds have 1200. Cy reached it at 8000 ms and comes first; Ann and Di both reached it
    // at 9000, and Ann was sent earlier.
    EXPECT_EQ(open(), (std::vector<std::string>{"Cy:1200", "Ann:1200", "Di:1200", "Bob:-150", "Ed:-300"}));
    EXPECT_EQ(open({{"mode", "simulation"}}), (std::vector<std::string>{"Flo:700"}));
    // Index 1 is Ann's entry, second behind Cy, so its rank is 2.
    const json first = board({{"category", "open"}})[1];
    EXPECT_EQ(first, (json{{"rank", 2},
                           {"id", a},
                           {"name", "Ann"},
                           {"score", 1200},
                           {"bestTrick", 120},
                           {"reachedMs", 9000.0},
                           {"category", "open"},
                           {"when", "2026-12-21T12:00:00Z"},
                           {"run", "/api/runs/" + a + "/run"}}))
        << "an entry carries no run text";
    const json answer = run(a);
    EXPECT_EQ(answer["status"], "verified");
    EXPECT_EQ(answer["category"], "open");
    EXPECT_EQ(answer["openReason"], "the game had no ticket from this board");
    // There is no place on a day's board, as the run came without a ticket for the day's ride.
    EXPECT_EQ(answer["place"], (json{{"all", 2}, {"day", nullptr}}));
    ASSERT_EQ(answer["rounds"].size(), 1U);
    // startMs and endMs count from the run's start, but reachedMs counts from the round's start.
    // The end is 60000 because that is where RunOf ends a run by default.
    EXPECT_EQ(answer["rounds"][0], (json{{"index", 0},
                                         {"mode", "arcade"},
                                         {"score", 1200},
                                         {"bestTrick", 120},
                                         {"boosts", 0},
                                         {"master", false},
                                         {"delay", 0},
                                         {"startMs", 300.0},
                                         {"endMs", 60000.0},
                                         {"ending", "crash"},
                                         {"reachedMs", 9000.0}}));
    EXPECT_TRUE(board({}).empty()) << "none of them came with a ticket: none is live";
}

TEST_P(BoardApi, OnlyARoundEndedByACrashIsListedTheOthersSayWhyAndCanBeWatched) {
    // All three runs name round 1, the second one. Their first round crashed with 500 points and
    // must not be listed in its place.
    const std::string esc = submit("Ann", RunOf("arcade:500 arcade:6117:esc"), {{"round", 1}});
    // The h words give each run's ride a hash of its own. Without them the first rounds, which
    // share their words, could pass for copies of one another.
    const std::string cut = submit("Ann", RunOf("arcade:500:h1 arcade:32767:cut", 1650000), {{"round", 1}});
    const std::string crashed = submit("Ann", RunOf("arcade:500:h2 arcade:-40"), {{"round", 1}});
    verifyAll();
    const json e = run(esc);
    // A round that cannot be listed does not make the run refused: it is verified, with no
    // category and a reason.
    EXPECT_EQ(e["status"], "verified");
    EXPECT_TRUE(e["category"].is_null());
    EXPECT_EQ(e["reason"], "round 1 ended with Esc, for which the game keeps no score: it can be watched, but is on "
                           "no board");
    EXPECT_EQ(e["rounds"].size(), 2U);
    EXPECT_EQ(e["rounds"][1]["ending"], "esc");
    EXPECT_TRUE(e["place"].is_null());
    EXPECT_EQ(run(cut)["reason"],
              "round 1 had not ended when the run did: only a round that ended in a crash is listed");
    // Only the crashed round is listed, though its -40 is far below the others' scores. The board
    // of any rules lifts limits on how a round was ridden, not the need for a crash.
    EXPECT_EQ(open(), (std::vector<std::string>{"Ann:-40"}));
    EXPECT_EQ(open({{"rules", "any"}}), (std::vector<std::string>{"Ann:-40"}));
}

TEST_P(BoardApi, AClaimTheListedRoundDoesNotReachIsRefused) {
    // The claim of 1200 is true of round 0, but the run is sent for round 1, which scored 800. The
    // claim is held against the named round, not the run's best.
    const std::string forged = submit("Eve", RunOf("arcade:1200 arcade:800"), {{"score", 1200}, {"round", 1}});
    const std::string negative = submit("Eve", RunOf("arcade:-150:h3"), {{"score", -150}});
    // -149 is one more than the -150 replayed, so this claim is too high, while -150 itself is
    // accepted. A comparison of sizes without their signs would get this the wrong way round.
    const std::string lower = submit("Eve", RunOf("arcade:-150:h4"), {{"score", -149}});
    verifyAll();
    const json refused = run(forged);
    EXPECT_EQ(refused["status"], "refused");
    EXPECT_EQ(refused["reason"], claimNotReached);
    EXPECT_EQ(run(negative)["status"], "verified");
    EXPECT_EQ(run(lower)["reason"], claimNotReached);
    EXPECT_EQ(open(), (std::vector<std::string>{"Eve:-150"}));
}

TEST_P(BoardApi, BadRunsAreRefusedWithTheirReasonAndTheBoardGoesOn) {
    // Before any replay: what is no run, or longer than the board takes.
    std::string damaged = RunOf("arcade:100");
    // Swaps one character in the middle for another letter that a link may hold, so the text still
    // looks like a link. The next line also cuts off its last three characters.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    damaged.resize(damaged.size() - 3);
    // Turns a run's text into what the API takes: the link's fragment without its first five
    // characters, "#run=".
    const auto fragmentOf = [](const std::string& text) {
        std::string fragment;
        std::string error;
        EXPECT_TRUE(RunLinkFragment(text, fragment, error)) << error;
        return fragment.substr(5);
    };
    // A head with no end line. The cases below send it as it is, with its first line replaced by
    // another version, and with a clock line placed after a key.
    const std::string head = RunHeadLines(1000, "arcade:100", std::nullopt);
    const struct {
        std::string run;
        std::string says;
    } early[] = {
        {damaged, "damaged"},
        {RunOf("arcade:100", longestRunMs + 1), "the run is longer than 2 emulated hours"},
        {fragmentOf(head), "the run has no end line"},
        {fragmentOf("version 99\n" + head.substr(head.find('\n') + 1) + "end 1000\n"), "behaviour version 99"},
        {fragmentOf(head + "1000 enter\nclock 5\nend 2000\n"), "clock"}, // a head line after the keys
    };
    // These are refused in the answer to the request itself, with 422, and never reach a verifier.
    for (const auto& c : early) {
        SCOPED_TRACE(c.says);
        const json answer = send({{"name", "Mallory"}, {"run", c.run}}, 422);
        EXPECT_NE(answer["error"].get<std::string>().find(c.says), std::string::npos) << answer["error"];
    }
    // The verifier's refusals, and its own failures (tried again, then given up on).
    struct Case {
        // The run's args line, which tells the fake verifier how to answer or misbehave.
        std::string words;
        std::string reason;
    };
    // A refusal by the verifier is passed on in its own words. A crash, garbage or a forbidden
    // write is a failure of the verifier, and the player is told only that the run could not be
    // verified.
    const Case cases[] = {
        {"version", "the run is of behaviour version 1; this game plays version 2"},
        {"spin", "the run takes longer to replay than a run of its length"},
        {"sleep", "the run takes longer to replay than a run of its length"},
        {"write", "the run could not be verified"}, // the sandbox lets it open no file to write
        {"arcade:100", "the run has no round 3: its rounds are 0 to 0, counted from 0"},
        {"", "the run has no round 3: it has no rounds"},
        {"crash", "the run could not be verified"},
        {"garbage", "the run could not be verified"},
    };
    // A failed attempt is tried once more, and the second failure refuses the run.
    settings.maxAttempts = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words);
        // Every case asks for round 3, which none of these runs has, so the two cases that replay
        // well are refused for the missing round.
        const std::string id = submit("Mallory", RunOf(c.words), {{"round", 3}});
        // One pass for each attempt. A run refused on the first pass is no longer pending, so the
        // second finds nothing to do.
        for (int i = 0; i < settings.maxAttempts; ++i) {
            now += 3600000; // past the wait after a failed attempt
            verifyAll();
        }
        const json refused = run(id);
        EXPECT_EQ(refused["status"], "refused");
        EXPECT_EQ(refused["reason"], c.reason);
        EXPECT_TRUE(refused["category"].is_null());
        // Checked after each case: whatever the verifier did, the board still answers.
        EXPECT_EQ(call("GET", "/api/board").status, 200);
    }
    // Removes what the write case would leave if it could write. Removing a path that does not
    // exist is no error, so this holds either way.
    std::filesystem::remove("/tmp/farrowick-fake-verifier-wrote");
    // The longest run taken is listed.
    const std::string id = submit("Mallory", RunOf("arcade:100", longestRunMs));
    // The limit itself is allowed: longestRunMs is taken here, while one millisecond more was
    // refused above.
    verifyAll();
    EXPECT_EQ(run(id)["status"], "verified");
}

TEST_P(BoardApi, TheVerifierRunsWithLimitsAndOnlyItsStandardFiles) {
    // The fixture adds no CPU seconds for the run's length, so the child's limit is exactly this
    // 7.
    settings.verifier.cpuSecondsBase = 7;
    // 512 << 20 is 536870912 bytes, the figure expected below.
    if (!sanitized) settings.verifier.memoryBytes = 512 << 20;
    const std::string id = submit("Ann", RunOf("limits"));
    verifyAll();
    const std::string memory = sanitized ? std::to_string(RLIM_INFINITY) : "536870912";
    // Given the word limits, the fake verifier answers with the limits it finds on itself, which
    // come back as the reason. fsize=0 means it can write to no file, and three descriptors are
    // its standard input, output and error.
    EXPECT_EQ(run(id)["reason"], "cpu=7 fsize=0 as=" + memory + " fds=3");
}

// A round ticket times its round alone: the round's emulated length against
// the ticket's age, max(2 s, 5 %) either way.
TEST_P(BoardApi, ARoundIsLiveWhenItsTicketsAgeFitsItsLength) {
    struct Case {
        int64_t lengthMs;
        int64_t arrivesAfter;
        const char* openReason; // nullptr when live
    };
    // For 60 s the slack is 5 %, or 3 s, so arrivals from 57000 to 63000 ms are live, both ends
    // included. For 10 s, 5 % is only 0.5 s, so the 2 s hold: 8000 to 12000.
    const Case cases[] = {
        {60000, 56999, "the round reached the board 3 s sooner than it could be ridden"},
        {60000, 57000, nullptr},
        {60000, 63000, nullptr}, // 5 % of 60 s is more than 2 s
        {60000, 63001, "the ride was paused for 3 s"},
        {10000, 8000, nullptr},
        {10000, 12000, nullptr}, // 2 s is more than 5 % of 10 s
        {10000, 22000, "the ride was paused for 12 s"},
    };
    // A new hash for each case: the same ride sent twice is refused as a copy, whatever its
    // timing.
    int hash = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lengthMs) + " after " + std::to_string(c.arrivesAfter));
        // A new game for each case, since a game's ticket serves only one game.
        const json game = gameTicket();
        const json sent = played(game, "Ann", "arcade:100:h" + std::to_string(++hash), c.lengthMs, ann, c.arrivesAfter);
        verifyAll();
        const json verdict = run(sent["id"]);
        EXPECT_EQ(verdict["category"], c.openReason ? "open" : "live");
        // A live round has no openReason: the field is null, as a default json value is.
        EXPECT_EQ(verdict["openReason"], c.openReason ? json(c.openReason) : json()) << verdict.dump();
    }
}

// The page plays a game of several rounds, the panel open and a name typed
// between them: each round is timed by its own ticket, and each is live. The
// game's ticket serves the runs of that game (its head: clock, command line
// and records) and no other.
TEST_P(BoardApi, AGamesTicketServesTheRoundsOfItsRunAndNoOther) {
    const json game = gameTicket();
    const double c = game["clock"];
    // Round 0 runs from 300 to 30000, round 1 from 30300 to 50300 and round 2 from 50600 to the
    // run's end. Their lengths are 29700, 20000 and, for a run that ends at 60600, 10000 ms.
    const std::string words = "arcade:300:e30000 simulation:500:s30300:e50300 arcade:700:s50600";
    // Sends the run as it stands at endMs. The defaults keep the game's clock and words, so the
    // head stays the same from one send to the next; the odd cases change one of them.
    auto sent = [&](int64_t endMs, int64_t round, const std::string& ticket, double runClock = -1,
                    const std::string& runWords = "", const std::string& player = ann) {
        return send({{"name", player == ann ? "Ann" : "Eve"},
                     {"player", player},
                     {"run", RunOf(runWords.empty() ? words : runWords, endMs, runClock < 0 ? c : runClock)},
                     {"round", round},
                     {"game", game["ticket"]},
                     {"roundTicket", ticket}})
            .value("id", "");
    };
    std::string ticket = roundTicket(game);
    // Each step of now while a round ticket is held equals that round's length: 29700, 20000 and
    // 10000.
    now += 29700;
    const std::string first = sent(30000, 0, ticket);
    now += 15000; // the panel, a name typed, the title
    // Taken after the 15 s pause, so the pause does not count against the round. A ticket taken
    // before it would be 35 s old for a ride of 20 s.
    ticket = roundTicket(game);
    now += 20000;
    const std::string second = sent(50300, 1, ticket);
    ticket = roundTicket(game);
    now += 10000;
    const std::string third = sent(60600, 2, ticket);
    // The round ticket was used up by the third send. Only the run's end differs, by 100 ms.
    const std::string usedAgain = sent(60700, 2, ticket);
    // One less than the ticket's clock, or 1 when that is 0, so the clock differs and does not go
    // below zero.
    const std::string otherClock = sent(60800, 2, roundTicket(game), c == 0 ? 1 : c - 1);
    // The clock is right but the words, and so the head's command line, are another game's.
    const std::string otherGame = sent(10300, 0, roundTicket(game), c, "arcade:900", eve);
    const std::string noRoundTicket = sent(60900, 2, "");
    // The right shape for a ticket, but not one that was given out.
    const std::string unknownRoundTicket = sent(61000, 2, std::string(32, '0'));
    verifyAll();

    // The wrong clock is reported as another game, not as a wrong clock: the ticket was already
    // tied to the first run's head, and that reason comes first.
    const struct {
        std::string id;
        const char* openReason;
    } expected[] = {
        {first, nullptr},
        {second, nullptr},
        {third, nullptr},
        {usedAgain, "the round's ticket already came with another round"},
        {otherClock, "the game's ticket had already served another game"},
        {otherGame, "the game's ticket had already served another game"},
        {noRoundTicket, "the round was sent without its round ticket"},
        {unknownRoundTicket, "the round's ticket is not one this board gave, or it had expired"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.openReason ? e.openReason : "live");
        const json verdict = run(e.id);
        // A bad ticket does not refuse a run: it is verified all the same and only loses its place
        // among the live rounds.
        EXPECT_EQ(verdict["status"], "verified") << verdict.dump();
        EXPECT_EQ(verdict["category"], e.openReason ? "open" : "live") << verdict.dump();
        EXPECT_EQ(verdict["openReason"], e.openReason ? json(e.openReason) : json()) << verdict.dump();
    }
    // Of Ann's two live arcade rounds, 300 and 700, the better is listed. The simulation round has
    // a board of its own.
    EXPECT_EQ(names(board({})), (std::vector<std::string>{"Ann:700"}));
    EXPECT_EQ(names(board({{"mode", "simulation"}})), (std::vector<std::string>{"Ann:500"}));
}

TEST_P(BoardApi, ARunOfAnotherClockThanItsTicketsIsNotLive) {
    const json game = gameTicket();
    // Tickets give whole clocks, so the half added below is sure to differ.
    const int64_t c = game["clock"];
    const std::string ticket = roundTicket(game);
    // The ticket's age fits the round from 300 to 10300 exactly, and the ticket has served no
    // other run, so the clock is the only thing wrong.
    now += 10000;
    const std::string id = send({{"name", "Ann"},
                                 {"run", RunOf("arcade:100", 10300, static_cast<double>(c) + 0.5)},
                                 {"game", game["ticket"]},
                                 {"roundTicket", ticket}})["id"];
    verifyAll();
    EXPECT_EQ(run(id)["category"], "open");
    EXPECT_EQ(run(id)["openReason"], "the run's clock is not the one its game's ticket gave");
}

TEST_P(BoardApi, TicketsExpireAfterTheLongestRunAndItsSlack) {
    const json game = gameTicket();
    EXPECT_EQ(game["expiresMs"], noon + ticketLifetimeMs);
    EXPECT_EQ(game["ticket"].get<std::string>().size(), 32U);
    const std::string ticket = roundTicket(game);
    // Now is exactly expiresMs, and the ticket is already expired: its last good moment is a
    // millisecond earlier.
    now += ticketLifetimeMs;
    EXPECT_EQ(call("POST", "/api/tickets", json{{"kind", "round"}, {"game", game["ticket"]}}.dump()).status, 404);
    // Giving out a ticket is what clears the expired ones. The count of 1 below is this new
    // ticket.
    gameTicket();
    EXPECT_EQ(SqlAnswer(location, "SELECT COUNT(*) FROM game_tickets"), "1") << "the expired ones are deleted";
    EXPECT_EQ(SqlAnswer(location, "SELECT COUNT(*) FROM round_tickets"), "0");
    // The run is still accepted and verified. Expired tickets only cost it the live board.
    const std::string id = send({{"name", "Ann"},
                                 {"run", RunOf("arcade:100", 10300, game["clock"].get<double>())},
                                 {"game", game["ticket"]},
                                 {"roundTicket", ticket}})["id"];
    verifyAll();
    EXPECT_EQ(run(id)["openReason"], "the game's ticket is not one this board gave, or it had expired");
    EXPECT_EQ(open(), (std::vector<std::string>{"Ann:100"})) << "an expired ticket's round is listed open";
}

// Today's ride: the same clock for every ticket of the day, from the store's
// secret, told by the board once the day has begun and never before.
TEST_P(BoardApi, ADaysBoardHoldsTheRoundsOfItsRideWithItsTickets) {
    const std::string today = DayOf(noon);
    const std::string tomorrow = DayOf(noon + 86400000);
    const json first = gameTicket(true);
    const json second = gameTicket(true);
    EXPECT_EQ(first["day"], today);
    // Two tickets of one day have the same clock, so all who play the day's ride get the same one.
    EXPECT_EQ(first["clock"], second["clock"]);
    // The clock follows from the date and the store's secret alone, so it need not be kept and can
    // be worked out again.
    EXPECT_EQ(first["clock"], ClockOfDay(today, store->DaySecret()));
    // A second store opened at the same place must read the secret already there. If it drew its
    // own, two front ends would give different rides for one day.
    EXPECT_EQ(OpenStore(location)->DaySecret(), store->DaySecret()) << "every front end shares the secret";
    std::set<int64_t> free;
    // Four draws, of which only two need to differ, since any two may agree by chance.
    for (int i = 0; i < 4; ++i) free.insert(gameTicket()["clock"].get<int64_t>());
    EXPECT_GT(free.size(), 1U) << "a free game's clock is drawn at random";

    const json onTheRide = played(first, "Ann", "arcade:500", 30000);
    const json freeGame = played(gameTicket(), "Bob", "arcade:900", 30000, bob);
    verifyAll();
    EXPECT_EQ(run(onTheRide["id"])["day"], today);
    // Bob's 900 puts Ann second among all live rounds, but his was a free game, so she is first on
    // the day's board.
    EXPECT_EQ(run(onTheRide["id"])["place"], (json{{"all", 2}, {"day", 1}}));
    EXPECT_TRUE(run(freeGame["id"])["day"].is_null());
    EXPECT_EQ(names(board({{"day", today}})), (std::vector<std::string>{"Ann:500"}));
    EXPECT_EQ(names(board({})), (std::vector<std::string>{"Bob:900", "Ann:500"}));
    const auto clockOf = [&](const std::string& day) {
        return json::parse(call("GET", "/api/board", "", {{"day", day}}).body)["clock"];
    };
    EXPECT_EQ(clockOf(today), first["clock"]);
    // The board's answer holds the day's clock, so reading tomorrow's would tell its ride early.
    EXPECT_EQ(call("GET", "/api/board", "", {{"day", tomorrow}}).status, 400)
        << "tomorrow's board, and its ride, are not there today";
    // The board of all days belongs to no one ride, so it has no clock.
    EXPECT_TRUE(clockOf("all").is_null());
}

// A ride is the state of the ride frame by frame: a copy of a link is
// the same ride, refused, and its first player's round stays listed.
TEST_P(BoardApi, ACopyOfARoundIsRefusedAndTheFirstStaysListed) {
    const json game = gameTicket(true);
    const json victim = played(game, "Alice", "arcade:2000", 30000);
    verifyAll();
    const std::string link =
        json::parse(call("GET", "/api/runs/" + victim["id"].get<std::string>() + "/run").body)["link"];
    // The API takes the text after the equals sign, not the whole link.
    const std::string copied = link.substr(link.find('=') + 1);
    // The copier's own tickets, the day's clock, and the link as it is.
    const json theirs = gameTicket(true);
    const std::string ticket = roundTicket(theirs);
    // Exactly the round's length, so the copy's tickets and timing are in order and only its ride
    // can be the reason for refusal.
    now += 30000;
    const json copy = send(
        {{"name", "Mallory"}, {"player", eve}, {"run", copied}, {"game", theirs["ticket"]}, {"roundTicket", ticket}});
    // The player who first sent the ride sends it again. It is refused too, with a reason of its
    // own, as the key is the same and nobody else's ride was taken.
    const json again = send({{"name", "Alice"}, {"run", copied}});
    verifyAll();
    EXPECT_EQ(run(copy["id"])["status"], "refused");
    EXPECT_EQ(run(copy["id"])["reason"], copyReason);
    EXPECT_EQ(run(again["id"])["reason"], sentBeforeReason);
    EXPECT_EQ(names(board({{"day", DayOf(noon)}})), (std::vector<std::string>{"Alice:2000"}));
    // A refused copy does not fall back to the open board, as a round with bad tickets would.
    EXPECT_TRUE(board({{"category", "open"}}).empty());
}

// Ids are random; a run's text goes to its secret's holder, and to everyone
// once it is listed under a name. It is kept canonical.
TEST_P(BoardApi, ARunsTextIsGivenOnlyOnceListedOrToItsSecretsHolder) {
    const std::string words = "arcade:700";
    const std::string canonical = RunOf(words);
    // The same run with a comment and an empty line in its text. The board must give back the
    // canonical form, without them.
    const std::string commented = RunOf(words, 60000, 1000, "# a comment\n\n");
    // If both texts were the same, the checks on the link below would prove nothing.
    ASSERT_NE(commented, canonical);
    const json unnamed = send({{"run", commented}});
    const json other = send({{"run", RunOf("arcade:1")}, {"name", "Bob"}, {"player", bob}});
    const std::string id = unnamed["id"];
    EXPECT_EQ(id.size(), 24U);
    EXPECT_NE(id, other["id"]);
    auto linkOf = [&](const std::string& secret) { return call("GET", "/api/runs/" + id + "/run", "", {}, secret); };

    // The first pass sees the run pending and verifies it at its end, so the second sees it
    // verified. Being verified must not open its text to others while it has no name.
    for (const bool verified : {false, true}) {
        SCOPED_TRACE(verified ? "verified, unnamed" : "pending");
        EXPECT_TRUE(run(id)["run"].is_null());
        EXPECT_EQ(linkOf("").status, 403);
        // The secret of another run is real, but does not open this one.
        EXPECT_EQ(linkOf(other["secret"]).status, 403);
        EXPECT_EQ(run(id, unnamed["secret"])["run"], "/api/runs/" + id + "/run");
        EXPECT_EQ(json::parse(linkOf(unnamed["secret"]).body)["link"], "/#run=" + canonical);
        verifyAll();
    }
    const json named = {{"secret", unnamed["secret"]}, {"player", ann}, {"name", "Ann"}};
    EXPECT_EQ(call("POST", "/api/runs/" + id + "/name", named.dump()).status, 200);
    // Once the run is named, its address is shown to a reader with no secret, and the text can be
    // fetched without one.
    EXPECT_EQ(run(id)["run"], "/api/runs/" + id + "/run");
    EXPECT_EQ(json::parse(linkOf("").body)["link"], "/#run=" + canonical);
    EXPECT_EQ(call("GET", "/api/runs/" + std::string(24, '0')).status, 404);
}

TEST_P(BoardApi, ANameBelongsToTheFirstPlayerWhoGivesIt) {
    const json alice = send({{"name", "Alice"}, {"run", RunOf("arcade:100")}});
    // Sent without a name, so this run can try for one afterwards through the name action, where
    // the same rule must hold.
    const json later = send({{"run", RunOf("arcade:5000")}, {"player", eve}});
    EXPECT_EQ(send({{"name", "Alice"}, {"run", RunOf("arcade:9000")}, {"player", eve}}, 409)["error"],
              "that name is taken");
    // Names are compared without regard to case, so a change of case does not make a new name.
    EXPECT_EQ(send({{"name", "ALICE"}, {"run", RunOf("arcade:9001")}, {"player", eve}}, 409)["error"],
              "that name is taken");
    // Acts on a run with its own secret. The player's key is left to the caller, because these
    // cases turn on which key is sent.
    auto own = [&](const json& answer, const std::string& action, json body) {
        body["secret"] = answer["secret"];
        return call("POST", "/api/runs/" + answer["id"].get<std::string>() + "/" + action, body.dump());
    };
    EXPECT_EQ(own(later, "name", {{"name", "alice"}, {"player", eve}}).status, 409);
    EXPECT_EQ(own(later, "name", {{"name", "Eve"}, {"player", eve}}).status, 200);
    // The run's secret is not enough: its player's key goes with it.
    EXPECT_EQ(own(alice, "name", {{"name", "Eve2"}, {"player", eve}}).status, 403);
    EXPECT_EQ(own(alice, "discard", {{"player", eve}}).status, 403);
    // No player at all makes the request malformed, 400, while the wrong player's key is
    // forbidden, 403.
    EXPECT_EQ(own(alice, "discard", json::object()).status, 400);
    // Alice's name is hers in every case, on her next runs too.
    const json next = send({{"name", "alice"}, {"run", RunOf("arcade:300")}});
    verifyAll();
    // Alice and alice are one name with one entry: the better score, 300, in the spelling that run
    // was sent with.
    EXPECT_EQ(open(), (std::vector<std::string>{"Eve:5000", "alice:300"}));
    EXPECT_EQ(own(next, "discard", {{"player", ann}}).status, 200);
    EXPECT_EQ(open(), (std::vector<std::string>{"Eve:5000", "Alice:100"})) << "her best left is listed again";
    // A player may change the name on her own run. The entry moves to the new name with its score.
    EXPECT_EQ(own(alice, "name", {{"name", "Ann"}, {"player", ann}}).status, 200);
    EXPECT_EQ(open(), (std::vector<std::string>{"Eve:5000", "Ann:100"}));
}

TEST_P(BoardApi, ANameThatLooksLikeAnothersIsTaken) {
    send({{"name", "alice"}, {"run", RunOf("arcade:100")}});
    // In each string the hex escape ends at the l, which is no hex digit. A letter from a to f in
    // its place would be read as part of the escape.
    for (const char* lookalike : {"\xd0\xb0lice", "\xef\xbd\x81lice"}) { // Cyrillic а, fullwidth ａ
        SCOPED_TRACE(lookalike);
        send({{"name", lookalike}, {"run", RunOf("arcade:100:h2")}, {"player", eve}}, 409);
    }
}

TEST_P(BoardApi, RoundsWithBoostsAMasterWordOrADelayAreOnlyOnTheBoardOfAnyRules) {
    // Each run has its own player and name, so the names alone tell which runs a board leaves out.
    submit("Clean", RunOf("arcade:100"), {{"player", std::string(32, '1')}});
    // The word b30 gives the round 30 boosts, and on the lines below m gives a master word and d2
    // a delay of 2. One of these is enough to keep a round off the clean board.
    submit("Boost", RunOf("arcade:32767:b30"), {{"player", std::string(32, '2')}});
    submit("Master", RunOf("arcade:5000:m"), {{"player", std::string(32, '3')}});
    submit("Delay", RunOf("arcade:4000:d2"), {{"player", std::string(32, '4')}});
    verifyAll();
    EXPECT_EQ(open(), (std::vector<std::string>{"Clean:100"}));
    // The board of any rules holds the clean round as well, ranked by score with the others.
    EXPECT_EQ(open({{"rules", "any"}}),
              (std::vector<std::string>{"Boost:32767", "Master:5000", "Delay:4000", "Clean:100"}));
}

TEST_P(BoardApi, MalformedRequestsGetA4xxAndTheBoardGoesOn) {
    struct Case {
        std::string method, path, body;
        std::map<std::string, std::string> query;
        int status;
    };
    // One byte over the limit. Blanks would also fail as JSON, with 400, so the 413 shows that
    // size is checked before the body is parsed.
    const std::string big(bodyLimit + 1, ' ');
    const std::string run = RunOf("arcade:1");
    // The fields every submission needs, so that a case built on them fails only for the one thing
    // it gets wrong.
    const std::string player = "\"player\": \"" + ann + "\", \"round\": 0, ";
    // An id of the right shape that no run has. Reading it is 404, but naming it is 403, just as
    // with a wrong secret.
    const std::string id(24, '0');
    const Case cases[] = {
        {"POST", "/api/runs", "{", {}, 400},
        {"POST", "/api/runs", "[1]", {}, 400},
        {"POST", "/api/runs", "{" + player + R"("name": 5, "run": ")" + run + "\"}", {}, 400},
        {"POST", "/api/runs", "{" + player + R"("run": "ok 1"})", {}, 400},
        {"POST", "/api/runs", "{" + player + R"("run": ""})", {}, 400},
        {"POST", "/api/runs", "{" + player + R"("name": "<b>Ann</b>", "run": ")" + run + "\"}", {}, 400},
        {"POST", "/api/runs", "{" + player + R"("run": ")" + run + R"(", "score": 32768})", {}, 400},
        {"POST", "/api/runs", "{" + player + R"("run": ")" + run + R"(", "score": "9"})", {}, 400},
        {"POST", "/api/runs", "{" + player + R"("run": ")" + run + R"(", "game": 5})", {}, 400},
        {"POST", "/api/runs", R"({"player": ")" + ann + R"(", "run": ")" + run + "\"}", {}, 400}, // no round
        {"POST", "/api/runs", R"({"player": ")" + ann + R"(", "round": -1, "run": ")" + run + "\"}", {}, 400},
        {"POST", "/api/runs", R"({"player": ")" + ann + R"(", "round": 0.5, "run": ")" + run + "\"}", {}, 400},
        {"POST", "/api/runs", R"({"round": 0, "run": ")" + run + "\"}", {}, 400},                  // no player
        {"POST", "/api/runs", R"({"player": "abc", "round": 0, "run": ")" + run + "\"}", {}, 400}, // not a key
        {"POST", "/api/runs", big, {}, 413},
        {"POST", "/api/tickets", R"({"kind": "season"})", {}, 400},
        {"POST", "/api/tickets", R"({"kind": "game", "today": "yes"})", {}, 400},
        {"POST", "/api/tickets", R"({"kind": "round"})", {}, 400},
        {"POST", "/api/tickets", R"({"kind": "round", "game": ")" + std::string(32, 'f') + "\"}", {}, 404},
        {"GET", "/api/tickets", "", {}, 405},
        {"GET", "/api/runs", "", {}, 405},
        {"DELETE", "/api/board", "", {}, 405},
        {"GET", "/api/runs/12x", "", {}, 404},
        {"GET", "/api/runs/" + id, "", {}, 404},
        {"GET", "/api/runs/" + id + "/run", "", {}, 404},
        {"POST", "/api/runs/" + id + "/name", R"({"secret": "x", "player": ")" + ann + R"(", "name": "A"})", {}, 403},
        {"GET", "/api/nothing", "", {}, 404},
        {"GET", "/api/board", "", {{"mode", "stunt"}}, 400},
        {"GET", "/api/board", "", {{"day", "2026-02-30"}}, 400},
        {"GET", "/api/board", "", {{"category", "closed"}}, 400},
        {"GET", "/api/board", "", {{"rules", "some"}}, 400},
    };
    for (const Case& c : cases) {
        // Cut to 80 characters, or the case of the oversized body would fill the log.
        SCOPED_TRACE(c.method + " " + c.path + " " + c.body.substr(0, 80));
        const ApiResponse r = call(c.method, c.path, c.body, c.query);
        EXPECT_EQ(r.status, c.status) << r.body;
        // Each refusal is JSON with an error field, also for unknown paths and wrong methods.
        EXPECT_TRUE(json::parse(r.body).contains("error")) << r.body;
    }
    submit("Ann", run);
    EXPECT_EQ(call("GET", "/api/board").status, 200);
}

TEST_P(BoardApi, ARunIsNamedOrDiscardedOnlyWithItsSecretAndListedOnceNamed) {
    // Uses the run's own secret, with ann's key unless the body names another player.
    auto own = [&](const json& answer, const std::string& action, json body) {
        body["secret"] = answer["secret"];
        if (!body.contains("player")) body["player"] = ann;
        return call("POST", "/api/runs/" + answer["id"].get<std::string>() + "/" + action, body.dump());
    };
    const json unnamed = send({{"run", RunOf("arcade:1300")}});
    const json named = send({{"run", RunOf("arcade:900")}, {"name", "Ann"}});
    const json rider = send({{"run", RunOf("arcade:700")}, {"name", "Bob"}, {"player", bob}});
    EXPECT_EQ(unnamed["secret"].get<std::string>().size(), 32U);
    EXPECT_NE(unnamed["secret"], named["secret"]);
    verifyAll();
    EXPECT_EQ(open(), (std::vector<std::string>{"Ann:900", "Bob:700"})) << "a run without a name is not listed";
    // The run is verified with 1300, the highest score here, but holds no place until it has a
    // name.
    EXPECT_TRUE(run(unnamed["id"])["place"].is_null());

    // Another run's secret, a bad name or another action: refused, nothing changed.
    json forged = unnamed;
    // The id of one run with the secret of another run of the same player: the player's key is
    // right, so only the secret can be what is refused.
    forged["secret"] = named["secret"];
    EXPECT_EQ(own(forged, "name", {{"name", "Cy"}}).status, 403);
    EXPECT_EQ(own(forged, "discard", json::object()).status, 403);
    EXPECT_EQ(own(unnamed, "name", {{"name", "<b>Cy</b>"}}).status, 400);
    // The secret and key are right but there is no such action: 404, not 403.
    EXPECT_EQ(own(unnamed, "rename", {{"name", "Cy"}}).status, 404);
    EXPECT_EQ(open(), (std::vector<std::string>{"Ann:900", "Bob:700"}));

    // Named after it was listed: the board shows it at once, under that name.
    EXPECT_EQ(own(unnamed, "name", {{"name", "Cy"}}).status, 200);
    // No worker's step runs in between: naming a verified run lists it at once, with the verdict
    // it already has.
    EXPECT_EQ(open(), (std::vector<std::string>{"Cy:1300", "Ann:900", "Bob:700"}));
    EXPECT_EQ(run(unnamed["id"])["place"], (json{{"all", 1}, {"day", nullptr}}));
    // Discarded: gone from the board and the API, and its secret no longer names it.
    EXPECT_EQ(own(rider, "discard", {{"player", bob}}).status, 200);
    EXPECT_EQ(call("GET", "/api/runs/" + rider["id"].get<std::string>()).status, 404);
    // The run is gone and its secret with it. The answer is 403, as for an id that never was.
    EXPECT_EQ(own(rider, "name", {{"name", "Bob"}, {"player", bob}}).status, 403);
    EXPECT_EQ(open(), (std::vector<std::string>{"Cy:1300", "Ann:900"}));

    // A run named before it is verified is listed under that name.
    const json early = send({{"run", RunOf("arcade:1400")}});
    // Named while pending. The name must still be there when the verdict is stored.
    EXPECT_EQ(own(early, "name", {{"name", "Ed"}}).status, 200);
    const json dropped = send({{"run", RunOf("arcade:1500")}, {"name", "Flo"}});
    // Discarded while pending. With 1500 it would lead the board if a worker still took it up.
    EXPECT_EQ(own(dropped, "discard", json::object()).status, 200);
    verifyAll();
    EXPECT_EQ(open(), (std::vector<std::string>{"Ed:1400", "Cy:1300", "Ann:900"}));
}

// A store made by an earlier board is left as it is, with a message saying so.
TEST_P(BoardApi, AStoreOfAnEarlierBoardIsRefusedUntouched) {
    // The fixture's own store is not used here: the test opens another one, which it first fills
    // by hand.
    store.reset();
    api.reset();
    const std::string fresh =
        GetParam() == StoreKind::sqlite ? "sqlite:" + folder + "/old.sqlite3" : PostgresCluster::Get().NewDatabase();
    // A runs table with other columns than today's, which is how the store can be told from a
    // current one.
    const char* const old = "CREATE TABLE runs(id INTEGER PRIMARY KEY, name TEXT NOT NULL, run TEXT NOT NULL)";
    auto sql = [&](const char* statement) { return SqlAnswer(fresh, statement); };
    sql(old);
    sql("INSERT INTO runs(id, name, run) VALUES(1, 'Ann', 'x')");
    try {
        // Must throw. If it returns, the next line records a failure and the test goes on to check
        // the rows.
        OpenStore(fresh);
        ADD_FAILURE() << "an earlier board's store was opened";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("made by an earlier board"), std::string::npos) << e.what();
    }
    // The old row must still be there: the refusal has to come before anything is created, changed
    // or deleted.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM runs"), "1");
    EXPECT_EQ(sql("SELECT name FROM runs"), "Ann");
}

TEST_P(BoardApi, SubmissionsAreLimitedPerAddress) {
    // The same store behind an Api that takes two submissions a minute from each address.
    api = std::make_unique<Api>(
        *store, [this] { return now; }, 2);
    submit("Ann", RunOf("arcade:1"));
    now += 1000;
    submit("Ann", RunOf("arcade:2"));
    now += 1000;
    const std::string body = json{{"name", "Ann"}, {"run", RunOf("arcade:3")}, {"player", ann}, {"round", 0}}.dump();
    const ApiResponse third = call("POST", "/api/runs", body);
    EXPECT_EQ(third.status, 429);
    // The first submission, at 0 s, leaves the window of 60 s at 60 s. It is now 2 s, so 58
    // remain.
    EXPECT_EQ(third.headers.at("Retry-After"), "58");
    // The same body from another address is taken, so the limit is on the address and not on the
    // player or the run.
    EXPECT_EQ(api->Handle({"POST", "/api/runs", {}, body, "192.0.2.2", ""}).status, 202);
    // Now 60 s after the first submission: waiting exactly as long as the answer said is enough.
    now += 58000;
    submit("Ann", RunOf("arcade:4"));
}

// Its key is the board as the board reads it: the same board written with
// its defaults or with words the board does not read is one read.
TEST_P(BoardApi, ABoardReadIsAnsweredFromMemoryForItsCacheTime) {
    // The last argument is how long an answer is kept, here 1000 ms. The fixture's own Api leaves
    // it out.
    api = std::make_unique<Api>(
        *store, [this] { return now; }, 0, nullptr, 1000);
    submit("Ann", RunOf("arcade:100"));
    verifyAll();
    // This read fills the memory, so the time of 1000 ms starts here.
    EXPECT_EQ(open(), (std::vector<std::string>{"Ann:100"}));
    submit("Bob", RunOf("arcade:200"), {{"player", bob}});
    verifyAll();
    // One millisecond short of the cache time. Bob's 200 is verified and in the store, but the
    // answer kept still lacks him.
    now += 999;
    // The defaults written out, and two words the board does not read. If such words were part of
    // the key, adding a new one each time would reach the store on every read.
    const std::map<std::string, std::string> sameBoard[] = {
        {},
        {{"mode", "arcade"}, {"day", "all"}, {"rules", "clean"}},
        {{"limit", "7"}},
        {{"_", "1797854400999"}, {"day", "all"}},
    };
    for (const auto& query : sameBoard) {
        SCOPED_TRACE(json(query).dump());
        EXPECT_EQ(open(query), (std::vector<std::string>{"Ann:100"}));
    }
    // Other rules make another board with its own key, not read before, so it comes from the store
    // and shows Bob.
    EXPECT_EQ(open({{"rules", "any"}}), (std::vector<std::string>{"Bob:200", "Ann:100"}));
    // The answer is now exactly 1000 ms old, which is already too old, and the board is read
    // again.
    now += 1;
    EXPECT_EQ(open(), (std::vector<std::string>{"Bob:200", "Ann:100"}));
}

// A day's board is of a real date, from the board's first day to today on
// the board's clock: any other day is refused, and saying why.
TEST_P(BoardApi, ADaysBoardIsOfARealDateFromTheBoardsFirstDayToToday) {
    now = 1804680000000; // 2027-03-10 12:00:00 UTC
    // Ties the number above to the date that the cases are written for.
    ASSERT_EQ(DayOf(now), "2027-03-10");
    struct Case {
        std::string day;
        const char* error; // nullptr when the board is there
    };
    // The shape is checked first, then the calendar, then the range. 2027 is no leap year, so its
    // 29 February is no date, while 9999-12-31 is a date that has not begun.
    const Case cases[] = {
        {"2027-03-10", nullptr},
        {"2027-02-28", nullptr},
        {std::string(firstBoardDay), nullptr},
        {"all", nullptr},
        {"2027-03-11", "day 2027-03-11 has not begun: today is 2027-03-10 (UTC)"},
        {"9999-12-31", "day 9999-12-31 has not begun: today is 2027-03-10 (UTC)"},
        {"2026-12-20", "day 2026-12-20 is before the board's first day, 2026-12-21"},
        {"0000-01-01", "day 0000-01-01 is before the board's first day, 2026-12-21"},
        {"2027-02-29", "day 2027-02-29 is not a date of the calendar"},
        {"2027-02-30", "day 2027-02-30 is not a date of the calendar"},
        {"2027-13-01", "day 2027-13-01 is not a date of the calendar"},
        {"2027-00-10", "day 2027-00-10 is not a date of the calendar"},
        {"2027-1-04", "day is all or a date, YYYY-MM-DD"},
        {"2027-03-1", "day is all or a date, YYYY-MM-DD"},
        {"2027-03-10 ", "day is all or a date, YYYY-MM-DD"},
        {"20270310", "day is all or a date, YYYY-MM-DD"},
        {"2027/03/10", "day is all or a date, YYYY-MM-DD"},
        {"-027-03-10", "day is all or a date, YYYY-MM-DD"},
        {"2027-03-\xd9\xa0", "day is all or a date, YYYY-MM-DD"}, // an Arabic-Indic zero
        {"", "day is all or a date, YYYY-MM-DD"},
        {"today", "day is all or a date, YYYY-MM-DD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        const ApiResponse r = call("GET", "/api/board", "", {{"day", c.day}});
        // Days that are there need only the status: their boards are empty, as no run was sent.
        EXPECT_EQ(r.status, c.error ? 400 : 200) << r.body;
        if (c.error) {
            EXPECT_EQ(json::parse(r.body)["error"], c.error);
        }
    }
}

// The queue takes a bounded amount of work from each address (an IPv6
// client's whole /64) and in all, counted in the runs' emulated minutes: one
// address's long runs are refused, with the seconds to wait, while another's
// run is taken; a refused run is not kept at all.
TEST_P(BoardApi, PendingWorkIsBoundedForEachAddressAndInAllInEmulatedMinutes) {
    // 240 emulated minutes for each address and 480 in all, in milliseconds. The rate limit and
    // the cache are off, so a refusal can only come from these bounds.
    api = std::make_unique<Api>(
        *store, [this] { return now; }, 0, nullptr, 0, WorkBounds{240 * 60000, 480 * 60000});
    int hash = 0;
    // Sends a run of this many minutes from an address of the case's choice, with a new hash each
    // time so that no two are the same ride.
    const auto from = [&](const std::string& address, int64_t minutes) {
        const json body = {
            {"player", ann}, {"round", 0}, {"run", RunOf("arcade:100:h" + std::to_string(++hash), minutes * 60000)}};
        return api->Handle({"POST", "/api/runs", {}, body.dump(), address, ""});
    };
    struct Case {
        std::string address;
        int64_t minutes;
        int status;
    };
    // The cases build on each other, so their order matters. In the seventh both bounds are
    // passed, 241 for its /64 and 482 in all, and the address's is the one reported, with 429.
    const Case cases[] = {
        {"192.0.2.1", 120, 202},         // the longest run
        {"192.0.2.1", 120, 202},         // and another: 240 minutes from this address
        {"192.0.2.1", 1, 429},           // a minute more is too much
        {"192.0.2.2", 1, 202},           // not for another address
        {"2001:db8::1", 120, 202},       // 361 in all
        {"2001:db8::1", 100, 202},       // 461 in all
        {"2001:db8::ffff:1:2", 21, 429}, // its /64 has 220: 241 would be over
        {"2001:db8:0:1::1", 20, 503},    // another /64, but 481 in all
        {"::ffff:192.0.2.2", 19, 202},   // 480 in all; the address of the 4th, written in IPv6
        {"198.51.100.7", 1, 503},
    };
    int accepted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address + " " + std::to_string(c.minutes) + " min");
        const ApiResponse r = from(c.address, c.minutes);
        EXPECT_EQ(r.status, c.status) << r.body;
        if (c.status == 202) {
            ++accepted;
            continue;
        }
        // Five emulated minutes a second is the guess while no run was verified.
        EXPECT_EQ(r.headers.at("Retry-After"), "1");
        // The wording tells the two bounds apart: 429 speaks of one address, 503 of what the board
        // takes in all.
        EXPECT_NE(json::parse(r.body)["error"].get<std::string>().find(c.status == 429 ? "one address" : "it takes"),
                  std::string::npos)
            << r.body;
    }
    // The six accepted runs and no more: a refused run leaves no row.
    EXPECT_EQ(SqlAnswer(location, "SELECT COUNT(*) FROM runs"), std::to_string(accepted));
    verifyAll();
    EXPECT_EQ(from("192.0.2.1", 120).status, 202) << "verified runs are no longer pending work";
}

TEST_P(BoardApi, ARunWhoseWorkerDiedIsClaimedAgainAfterItsLeaseAndListedOnce) {
    submit("Ann", RunOf("arcade:100"));
    // Claims the run as a worker would and then does nothing more, as if that worker had died. The
    // lease is 5000 ms.
    const std::optional<Job> dead = store->Claim(now, 5000, "dead worker");
    ASSERT_TRUE(dead);
    // One millisecond before the lease ends the run is still held, so another worker gets nothing.
    EXPECT_FALSE(store->Claim(now + 4999, 5000, "other"));
    const std::optional<Job> again = store->Claim(now + 5000, 5000, "second worker");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, dead->id);
    // The claim of the dead worker counts as an attempt, so a run that kills its workers does not
    // go round for ever. The number also sets the two claims on one run apart.
    EXPECT_EQ(again->attempts, 2);
    Verdict v;
    v.status = RunStatus::verified;
    v.category = Category::open;
    // The index of the round to list, which is the round 0 that submit sent.
    v.listed = 0;
    v.rounds = {{0, "arcade", 100, 10, 0, false, 0, 300000, 60000000, "crash", 1000, std::string(32, 'c')}};
    EXPECT_TRUE(store->Finish(*again, v));
    // The first worker was only slow, not dead: its verdict comes too late.
    EXPECT_FALSE(store->Finish(*dead, v));
    // A verdict is stored once: even the worker that holds the latest claim cannot store a second.
    EXPECT_FALSE(store->Finish(*again, v));
    // Long after any lease has ended the run is not handed out again, because it is finished.
    EXPECT_FALSE(store->Claim(now + 100000, 5000, "third"));
    EXPECT_EQ(open(), (std::vector<std::string>{"Ann:100"}));
}

// What a command prints, through the shell.
std::string OutputOf(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        // fread returns 0 at the end of the output as on an error, and either ends the loop.
        // append is given the length, so zero bytes are kept.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

// Asks the built game's own help, with standard error joined in, so it does not matter on which of
// the two the help is printed.
bool TheGameVerifies() {
    return OutputOf(std::string(FARROWICK_BINARY) + " --help 2>&1").find("--verify") != std::string::npos;
}

// The golden runs, made into links by the game and verified by the game itself.
TEST_P(BoardApi, GoldenRunsAreListedWithTheGamesOwnVerdict) {
    if (!TheGameVerifies()) GTEST_SKIP() << "this farrowick has no --verify yet: its runs are verified by a stand-in";
    settings.verifier.program = FARROWICK_BINARY;
    // The real game replays the whole run, so it gets 30 s of CPU and, at three times that, 90 s
    // by the wall clock.
    settings.verifier.cpuSecondsBase = 30;
    settings.verifier.wallSecondsPerCpuSecond = 3;
    const std::string golden = std::string(FARROWICK_SOURCE_DIR) + "/tests/golden/";
    // Two of them (the others replay as long as the master run, to the same
    // end): a short one, and one with a lost round and one cut off by the end.
    for (const char* name : {"simulation", "master"}) {
        SCOPED_TRACE(name);
        // Recorded, as the game sends a run: with its end line.
        const std::string record = folder + "/" + name + ".run";
        // Plays the golden keys without a window, in a folder of its own inside the test's folder,
        // and records the run.
        OutputOf(std::string(FARROWICK_BINARY) + " --headless --dir " + folder + "/" + name + " --keys " + golden +
                 name + "/run.keys --record " + record);
        const std::string link = OutputOf(std::string(FARROWICK_BINARY) + " --link " + record);
        const size_t at = link.find("#run=");
        ASSERT_NE(at, std::string::npos) << link;
        // Drops the five characters of "#run=", as the API takes the bare text.
        const std::string fragment = link.substr(at + 5);
        VerifiedRun expected;
        std::string error;
        // The game is asked directly for the verdict that the board must repeat. OutputOf has cut
        // the line end, which is part of the format, so it is put back before reading.
        ASSERT_TRUE(ReadVerifiedRunJson(
            OutputOf(std::string(FARROWICK_BINARY) + " --verify '#run=" + fragment + "'") + "\n", expected, error))
            << error;
        // The next line takes the first round, which must be there.
        ASSERT_FALSE(expected.rounds.empty());
        const VerifiedRound& first = expected.rounds[0];
        const std::string listed = submit(name, fragment, {{"score", first.score}});
        // The same run claimed one point higher, by another player. The reason expected below is
        // the claim and not the copy, although the ride is the same.
        const std::string forged =
            send({{"run", fragment}, {"score", first.score + 1}, {"player", eve}, {"name", "Eve"}})["id"];
        verifyAll();

        const json verdict = run(listed);
        EXPECT_EQ(verdict["status"], "verified") << verdict.dump();
        // Must hold before the loop, which reads both lists by the same index.
        ASSERT_EQ(verdict["rounds"].size(), expected.rounds.size());
        for (size_t i = 0; i < expected.rounds.size(); ++i) {
            const VerifiedRound& r = expected.rounds[i];
            const json& got = verdict["rounds"][i];
            EXPECT_EQ(got["mode"], r.simulation ? "simulation" : "arcade");
            EXPECT_EQ(got["score"], r.score);
            EXPECT_EQ(got["bestTrick"], r.bestTrick);
            EXPECT_EQ(got["ending"], RoundEndingName(r.ending));
        }
        EXPECT_EQ(run(forged)["reason"], claimNotReached);
    }
}

// Runs every test above once on SQLite and once on PostgreSQL, so both kinds of store must behave
// alike.
INSTANTIATE_TEST_SUITE_P(Stores, BoardApi, ::testing::Values(StoreKind::sqlite, StoreKind::postgres), StoreKindName);

} // namespace
