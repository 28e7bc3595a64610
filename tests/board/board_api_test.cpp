// The board end to end in one process: the API, a store of each kind, the
// workers' step and a verifier child, with the board's clock set by the test.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <zlib.h>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "board/api.h"
#include "board/board_rules.h"
#include "board/judge.h"
#include "board/worker.h"
#include "board_stores.h"

namespace {

using nlohmann::json;

// 2026-12-21 12:00:00 UTC.
constexpr int64_t noon = 1797854400000;

class BoardApi : public BoardStoreTest {
protected:
    void SetUp() override {
        BoardStoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = OpenStore(location);
        api = std::make_unique<Api>(
            *store, [this] { return now; }, 0);
        settings.verifier.program = FARROWICK_FAKE_VERIFIER;
        settings.verifier.cpuSecondsBase = 1;
        settings.verifier.cpuSecondsPerEmulatedHour = 0;
        settings.verifier.wallSecondsPerCpuSecond = 1.5;
        settings.leaseMs = 60000;
        if (sanitized) settings.verifier.memoryBytes = 0;
    }

    ApiResponse call(const std::string& method, const std::string& path, const std::string& body = "",
                     std::map<std::string, std::string> query = {}) {
        return api->Handle({method, path, std::move(query), body, "192.0.2.1"});
    }
    std::string ticket() { return json::parse(call("POST", "/api/tickets").body)["ticket"]; }
    std::string submit(const std::string& name, const std::string& run, json extra = json::object()) {
        extra["name"] = name;
        extra["run"] = run;
        const ApiResponse r = call("POST", "/api/runs", extra.dump());
        EXPECT_EQ(r.status, 202) << r.body;
        return json::parse(r.body).value("id", "");
    }
    void verifyAll() {
        while (VerifyOnePending(*store, settings, [this] { return now; })) {
        }
    }
    json run(const std::string& id) { return json::parse(call("GET", "/api/runs/" + id).body); }
    json board(std::map<std::string, std::string> query) {
        const ApiResponse r = call("GET", "/api/board", "", std::move(query));
        EXPECT_EQ(r.status, 200) << r.body;
        return json::parse(r.body)["entries"];
    }
    std::vector<std::string> names(const json& entries) {
        std::vector<std::string> out;
        for (const json& e : entries)
            out.push_back(e["name"].get<std::string>() + ":" + std::to_string(e["score"].get<int>()));
        return out;
    }

    int64_t now = noon;
    std::unique_ptr<Store> store;
    std::unique_ptr<Api> api;
    WorkerSettings settings;
};

TEST_P(BoardApi, ListsEachPlayersBestRoundWithTheVerifiersScores) {
    const std::string clock = std::to_string(ClockOfDay(DayOf(noon)));
    // The claim is lower than what the run reaches: the listed score is the verifier's.
    const std::string a =
        submit("Ann", "ok-90000-" + clock + "_arcade-1200-0_arcade-1500-0_simulation-700-0", {{"score", 1000}});
    const std::string b = submit("Bob", "ok-30000-" + clock + "_arcade-1300-0");
    const std::string c = submit("Ann", "ok-30000-" + clock + "_arcade-900-0");
    EXPECT_EQ(run(a)["status"], "pending");
    verifyAll();

    const json ann = run(a);
    EXPECT_EQ(ann["status"], "verified");
    EXPECT_EQ(ann["category"], "open");
    ASSERT_EQ(ann["rounds"].size(), 3U);
    EXPECT_EQ(ann["rounds"][1]["score"], 1500);
    EXPECT_EQ(ann["rounds"][1]["bestTrick"], 150);
    EXPECT_EQ(ann["rounds"][2]["mode"], "simulation");
    EXPECT_TRUE(ann["link"].get<std::string>().ends_with("#run=ok-90000-" + clock +
                                                         "_arcade-1200-0_arcade-1500-0_simulation-700-0"));

    const json arcade = board({{"category", "open"}});
    EXPECT_EQ(names(arcade), (std::vector<std::string>{"Ann:1500", "Bob:1300"}));
    EXPECT_EQ(arcade[0]["rank"], 1);
    EXPECT_EQ(arcade[0]["id"], a);
    EXPECT_EQ(arcade[0]["bestTrick"], 150);
    EXPECT_EQ(arcade[1]["id"], b);
    EXPECT_EQ(arcade[0]["when"], "2026-12-21T12:00:00Z");
    EXPECT_EQ(names(board({{"category", "open"}, {"mode", "simulation"}})), (std::vector<std::string>{"Ann:700"}));
    EXPECT_TRUE(board({}).empty()) << "none of them came with a ticket: none is live";
    EXPECT_EQ(run(c)["status"], "verified");
}

TEST_P(BoardApi, ForgedClaimIsRefused) {
    const std::string id = submit("Eve", "ok-60000-0_arcade-1200-0_arcade-800-0", {{"score", 32767}});
    verifyAll();
    const json eve = run(id);
    EXPECT_EQ(eve["status"], "refused");
    EXPECT_EQ(eve["reason"], "does not replay to the claimed score");
    EXPECT_TRUE(eve["rounds"].empty());
    EXPECT_TRUE(board({{"category", "open"}}).empty());
    // The claim it does reach is listed.
    submit("Eve", "ok-60000-0_arcade-1200-0", {{"score", 1200}});
    verifyAll();
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Eve:1200"}));
}

TEST_P(BoardApi, BadRunsAreRefusedWithTheirReasonAndTheBoardGoesOn) {
    struct Case {
        std::string run;
        std::string reason;
    };
    const Case cases[] = {
        {"damaged", "the run is damaged: it is not base64url"},
        {"bomb", "the run unpacks to more than 16 MB"},
        {"version", "the run is of behaviour version 1; this game plays version 2"},
        {"ok-7200001-0_arcade-100-0", "the run is longer than 2 emulated hours"},
        {"spin", "the run takes longer to replay than a run of its length"},
        {"sleep", "the run takes longer to replay than a run of its length"},
        {"write", "the run tried to write a file while replaying"},
        // The verifier itself failing is tried again, then given up on.
        {"crash", "the run could not be verified"},
        {"garbage", "the run could not be verified"},
    };
    settings.leaseMs = 1;
    settings.maxAttempts = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.run);
        const std::string id = submit("Mallory", c.run);
        for (int i = 0; i < settings.maxAttempts; ++i) {
            now += 3600000; // past the wait after a failed attempt
            verifyAll();
        }
        const json refused = run(id);
        EXPECT_EQ(refused["status"], "refused");
        EXPECT_EQ(refused["reason"], c.reason);
        EXPECT_EQ(call("GET", "/api/board").status, 200);
    }
    std::filesystem::remove("/tmp/farrowick-fake-verifier-wrote");
    // The longest run taken is listed.
    const std::string id = submit("Mallory", "ok-7200000-0_arcade-100-0");
    verifyAll();
    EXPECT_EQ(run(id)["status"], "verified");
}

TEST_P(BoardApi, TheVerifierRunsWithLimitsAndOnlyItsStandardFiles) {
    settings.verifier.cpuSecondsBase = 7;
    if (!sanitized) settings.verifier.memoryBytes = 512 << 20;
    const std::string id = submit("Ann", "limits");
    verifyAll();
    const std::string memory = sanitized ? std::to_string(RLIM_INFINITY) : "536870912";
    EXPECT_EQ(run(id)["reason"], "cpu=7 fsize=0 as=" + memory + " fds=3");
}

TEST_P(BoardApi, LiveOnlyWithinTheRunsLengthAndItsSlackAfterTheTicket) {
    struct Case {
        int64_t endMs;
        int64_t arrivesAfter;
        const char* category;
    };
    const Case cases[] = {
        {60000, 59999, "open"},                         // sooner than it could have been played
        {60000, 60000, "live"}, {60000, 63000, "live"}, // 5 % of 60 s is more than 2 s
        {60000, 63001, "open"}, {10000, 12000, "live"}, // 2 s is more than 5 % of 10 s
        {10000, 12001, "open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.endMs) + " after " + std::to_string(c.arrivesAfter));
        now = noon;
        const std::string t = ticket();
        now += c.arrivesAfter;
        const std::string id = submit("Ann", "ok-" + std::to_string(c.endMs) + "-0_arcade-100-0", {{"ticket", t}});
        verifyAll();
        EXPECT_EQ(run(id)["category"], c.category);
    }
    // A ticket times every run of its attempt, each by its own length; one
    // the board never issued times none.
    now = noon;
    const std::string t = ticket();
    now += 60000;
    const std::string first = submit("Ann", "ok-60000-0_arcade-100-0", {{"ticket", t}});
    const std::string again = submit("Ann", "ok-60000-0_arcade-100-0", {{"ticket", t}});
    const std::string shorter = submit("Ann", "ok-30000-0_arcade-100-0", {{"ticket", t}});
    const std::string unknown = submit("Ann", "ok-60000-0_arcade-100-0", {{"ticket", "not-a-ticket"}});
    verifyAll();
    EXPECT_EQ(run(first)["category"], "live");
    EXPECT_EQ(run(again)["category"], "live");
    EXPECT_EQ(run(shorter)["category"], "open") << "it could have been played twice over since the ticket";
    EXPECT_EQ(run(unknown)["category"], "open");
}

// The page sends a game's run as it grows: after each round, the run so far
// with the game's one ticket, for the round that just ended.
TEST_P(BoardApi, AGamesRoundsSentOneByOneAreEachListedOnceAndLive) {
    auto sent = [&](const std::string& run, int64_t round, int64_t score, const std::string& t) {
        const ApiResponse r =
            call("POST", "/api/runs",
                 json{{"name", "Ann"}, {"run", run}, {"ticket", t}, {"round", round}, {"score", score}}.dump());
        EXPECT_EQ(r.status, 202) << r.body;
        return json::parse(r.body);
    };
    const std::string t = ticket();
    now = noon + 40000;
    const json first = sent("ok-40000-0_arcade-300-0", 0, 300, t);
    now = noon + 71000;
    const std::string whole = "ok-70000-0_arcade-300-0_simulation-500-0";
    const json second = sent(whole, 1, 500, t);
    const json beyond = sent(whole, 2, 0, t);
    const json claimOfAnother = sent(whole, 0, 500, t);
    verifyAll();

    const json one = run(first["id"]);
    const json two = run(second["id"]);
    EXPECT_EQ(one["category"], "live");
    EXPECT_EQ(two["category"], "live");
    ASSERT_EQ(one["rounds"].size(), 1U);
    EXPECT_EQ(one["rounds"][0]["index"], 0);
    EXPECT_EQ(one["rounds"][0]["score"], 300);
    ASSERT_EQ(two["rounds"].size(), 1U) << "its first round was listed with the first run";
    EXPECT_EQ(two["rounds"][0]["index"], 1);
    EXPECT_EQ(two["rounds"][0]["mode"], "simulation");
    EXPECT_EQ(two["rounds"][0]["score"], 500);
    EXPECT_TRUE(two["link"].get<std::string>().ends_with(whole)) << "the link replays the whole run";
    EXPECT_EQ(run(beyond["id"])["status"], "refused");
    EXPECT_EQ(run(beyond["id"])["reason"], "the run has no round 2: its rounds are 0 to 1, counted from 0");
    EXPECT_EQ(run(claimOfAnother["id"])["reason"], claimNotReached) << "the claim is the listed round's";

    EXPECT_EQ(names(board({})), (std::vector<std::string>{"Ann:300"}));
    EXPECT_EQ(names(board({{"mode", "simulation"}})), (std::vector<std::string>{"Ann:500"}));
    EXPECT_TRUE(board({{"category", "open"}, {"rules", "any"}}).empty());
    EXPECT_TRUE(board({{"category", "open"}, {"rules", "any"}, {"mode", "simulation"}}).empty());

    // Discarding the first round leaves the second.
    const json discard = {{"secret", first["secret"]}};
    EXPECT_EQ(call("POST", "/api/runs/" + first["id"].get<std::string>() + "/discard", discard.dump()).status, 200);
    EXPECT_TRUE(board({}).empty());
    EXPECT_EQ(names(board({{"mode", "simulation"}})), (std::vector<std::string>{"Ann:500"}));
    EXPECT_EQ(run(second["id"])["rounds"].size(), 1U);
}

TEST_P(BoardApi, ADaysBoardHoldsRunsOfItsRideWithItsTickets) {
    const std::string today = DayOf(noon);
    const std::string yesterday = DayOf(noon - 86400000);
    const json issued = json::parse(call("POST", "/api/tickets").body);
    EXPECT_EQ(issued["day"], today);
    EXPECT_EQ(issued["clock"], ClockOfDay(today));
    now += 30000;
    const std::string ride = "ok-30000-" + std::to_string(ClockOfDay(today)) + "_arcade-500-0";
    const std::string onTheRide = submit("Ann", ride, {{"ticket", issued["ticket"]}});
    const std::string otherClock =
        submit("Bob", "ok-30000-" + std::to_string(ClockOfDay(yesterday)) + "_arcade-900-0", {{"ticket", ticket()}});
    const std::string noTicket = submit("Cy", ride);
    // Yesterday's ticket, yesterday's ride, arriving just after midnight.
    now = noon - 12 * 3600000 - 10000;
    const std::string late = ticket();
    now += 10000;
    const std::string pastMidnight =
        submit("Di", "ok-10000-" + std::to_string(ClockOfDay(yesterday)) + "_arcade-700-0", {{"ticket", late}});
    verifyAll();

    EXPECT_EQ(run(onTheRide)["day"], today);
    EXPECT_TRUE(run(otherClock)["day"].is_null());
    EXPECT_TRUE(run(noTicket)["day"].is_null());
    EXPECT_EQ(run(pastMidnight)["day"], yesterday);
    EXPECT_EQ(names(board({{"day", today}})), (std::vector<std::string>{"Ann:500"}));
    EXPECT_EQ(names(board({{"day", yesterday}})), (std::vector<std::string>{"Di:700"}));
    EXPECT_EQ(names(board({{"day", "all"}, {"category", "open"}})), (std::vector<std::string>{"Bob:900", "Cy:500"}));
    EXPECT_TRUE(board({{"day", "2020-01-01"}}).empty());
}

TEST_P(BoardApi, RoundsWithBoostsAMasterWordOrADelayAreOnlyOnTheBoardOfAnyRules) {
    submit("Clean", "ok-60000-0_arcade-100-0");
    submit("Boost", "ok-60000-0_arcade-32767-30");
    submit("Master", "ok-60000-0_arcade-5000-0-m");
    submit("Delay", "ok-60000-0_arcade-4000-0-d2");
    verifyAll();
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Clean:100"}));
    EXPECT_EQ(names(board({{"category", "open"}, {"rules", "any"}})),
              (std::vector<std::string>{"Boost:32767", "Master:5000", "Delay:4000", "Clean:100"}));
}

TEST_P(BoardApi, MalformedRequestsGetA4xxAndTheBoardGoesOn) {
    struct Case {
        std::string method, path, body;
        std::map<std::string, std::string> query;
        int status;
    };
    const std::string big(bodyLimit + 1, ' ');
    const Case cases[] = {
        {"POST", "/api/runs", "{", {}, 400},
        {"POST", "/api/runs", "[1]", {}, 400},
        {"POST", "/api/runs", R"({"name": 5, "run": "ok-1-0"})", {}, 400},
        {"POST", "/api/runs", R"({"name": "Ann", "run": "ok 1"})", {}, 400},
        {"POST", "/api/runs", R"({"name": "Ann", "run": ""})", {}, 400},
        {"POST", "/api/runs", R"({"name": "<b>Ann</b>", "run": "ok-1-0"})", {}, 400},
        {"POST", "/api/runs", R"({"name": "Ann", "run": "ok-1-0", "score": -1})", {}, 400},
        {"POST", "/api/runs", R"({"name": "Ann", "run": "ok-1-0", "score": "9"})", {}, 400},
        {"POST", "/api/runs", R"({"name": "Ann", "run": "ok-1-0", "ticket": 5})", {}, 400},
        {"POST", "/api/runs", R"({"name": "Ann", "run": "ok-1-0", "round": -1})", {}, 400},
        {"POST", "/api/runs", R"({"name": "Ann", "run": "ok-1-0", "round": "0"})", {}, 400},
        {"POST", "/api/runs", R"({"name": "Ann", "run": "ok-1-0", "round": 0.5})", {}, 400},
        {"POST", "/api/runs", big, {}, 413},
        {"GET", "/api/runs", "", {}, 405},
        {"DELETE", "/api/board", "", {}, 405},
        {"GET", "/api/runs/12x", "", {}, 404},
        {"GET", "/api/runs/99999999999999999999", "", {}, 404},
        {"GET", "/api/runs/77", "", {}, 404},
        {"GET", "/api/nothing", "", {}, 404},
        {"GET", "/api/board", "", {{"mode", "stunt"}}, 400},
        {"GET", "/api/board", "", {{"day", "2026-02-30"}}, 400},
        {"GET", "/api/board", "", {{"category", "closed"}}, 400},
        {"GET", "/api/board", "", {{"rules", "some"}}, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path + " " + c.body.substr(0, 60));
        const ApiResponse r = call(c.method, c.path, c.body, c.query);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(json::parse(r.body).contains("error")) << r.body;
    }
    submit("Ann", "ok-1-0");
    EXPECT_EQ(call("GET", "/api/board").status, 200);
}

TEST_P(BoardApi, ARunIsNamedOrDiscardedOnlyWithItsSecretAndListedOnceNamed) {
    auto sent = [&](const json& body) {
        const ApiResponse r = call("POST", "/api/runs", body.dump());
        EXPECT_EQ(r.status, 202) << r.body;
        return json::parse(r.body);
    };
    auto own = [&](const json& answer, const std::string& action, json body) {
        body["secret"] = answer["secret"];
        return call("POST", "/api/runs/" + answer["id"].get<std::string>() + "/" + action, body.dump());
    };
    const json unnamed = sent({{"run", "ok-30000-0_arcade-1300-0"}});
    const json named = sent({{"run", "ok-30000-0_arcade-900-0"}, {"name", "Ann"}});
    const json rider = sent({{"run", "ok-30000-0_arcade-700-0"}, {"name", "Bob"}});
    EXPECT_EQ(unnamed["secret"].get<std::string>().size(), 32U);
    EXPECT_NE(unnamed["secret"], named["secret"]);
    verifyAll();
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Ann:900", "Bob:700"}))
        << "a run without a name is not listed";

    // Another run's secret, none, a forged one, a bad name or another id: refused, nothing changed.
    json forged = unnamed;
    forged["secret"] = named["secret"];
    json elsewhere = unnamed;
    elsewhere["id"] = "77";
    EXPECT_EQ(own(forged, "name", {{"name", "Eve"}}).status, 403);
    EXPECT_EQ(own(elsewhere, "name", {{"name", "Eve"}}).status, 403);
    EXPECT_EQ(own(forged, "discard", json::object()).status, 403);
    EXPECT_EQ(call("POST", "/api/runs/" + unnamed["id"].get<std::string>() + "/name", R"({"name": "Eve"})").status,
              400);
    EXPECT_EQ(own(unnamed, "name", {{"name", "<b>Eve</b>"}}).status, 400);
    EXPECT_EQ(own(unnamed, "rename", {{"name", "Eve"}}).status, 404);
    EXPECT_EQ(call("GET", "/api/runs/" + unnamed["id"].get<std::string>() + "/name").status, 405);
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Ann:900", "Bob:700"}));

    // Named after it was listed, and renamed: the board shows the last name.
    EXPECT_EQ(own(unnamed, "name", {{"name", "Cy"}}).status, 200);
    EXPECT_EQ(own(named, "name", {{"name", "Di"}}).status, 200);
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Cy:1300", "Di:900", "Bob:700"}));
    EXPECT_EQ(run(named["id"])["name"], "Di");
    // Discarded: gone from the board and the API, and its secret no longer names it.
    EXPECT_EQ(own(rider, "discard", json::object()).status, 200);
    EXPECT_EQ(call("GET", "/api/runs/" + rider["id"].get<std::string>()).status, 404);
    EXPECT_EQ(own(rider, "name", {{"name", "Bob"}}).status, 403);
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Cy:1300", "Di:900"}));

    // A run named before it is verified is listed under that name.
    const json early = sent({{"run", "ok-30000-0_arcade-1400-0"}});
    EXPECT_EQ(own(early, "name", {{"name", "Ed"}}).status, 200);
    const json dropped = sent({{"run", "ok-30000-0_arcade-1500-0"}, {"name", "Flo"}});
    EXPECT_EQ(own(dropped, "discard", json::object()).status, 200);
    verifyAll();
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Ed:1400", "Cy:1300", "Di:900"}));
}

// A store kept by the board before runs had secrets or rounds of their own,
// whose ticket a game's first round used: opened again, it keeps its runs,
// names the new ones and lists their rounds, live by that ticket.
TEST_P(BoardApi, AStoreMadeBeforeRunsHadSecretsOrRoundsKeepsItsRunsAndTakesNewOnes) {
    const std::string old = submit("Ann", "ok-30000-0_arcade-900-0");
    const std::string t = ticket();
    store.reset();
    const char* const older[] = {"ALTER TABLE runs DROP COLUMN secret_hash",
                                 "ALTER TABLE runs DROP COLUMN listed_round", "UPDATE tickets SET used = (1 = 1)"};
    for (const char* change : older) {
        SCOPED_TRACE(change);
        if (GetParam() == StoreKind::sqlite) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(location.substr(7).c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, change, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
        } else {
            PGconn* db = PQconnectdb(location.c_str());
            PGresult* changed = PQexec(db, change);
            EXPECT_EQ(PQresultStatus(changed), PGRES_COMMAND_OK) << PQerrorMessage(db);
            PQclear(changed);
            PQfinish(db);
        }
    }
    store = OpenStore(location);
    api = std::make_unique<Api>(
        *store, [this] { return now; }, 0);
    const ApiResponse sent = call("POST", "/api/runs", R"({"run": "ok-30000-0_arcade-1300-0"})");
    ASSERT_EQ(sent.status, 202) << sent.body;
    const json answer = json::parse(sent.body);
    const json name = {{"secret", answer["secret"]}, {"name", "Bob"}};
    EXPECT_EQ(call("POST", "/api/runs/" + answer["id"].get<std::string>() + "/name", name.dump()).status, 200);
    EXPECT_EQ(call("POST", "/api/runs/" + old + "/name", R"({"secret": "", "name": "Eve"})").status, 403)
        << "a run without a secret is nobody's to rename";
    now += 20000;
    const std::string second = submit("Cy", "ok-20000-0_arcade-100-0_simulation-400-0", {{"ticket", t}, {"round", 1}});
    verifyAll();
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Bob:1300", "Ann:900"}));
    EXPECT_EQ(run(second)["category"], "live");
    EXPECT_EQ(run(second)["rounds"].size(), 1U);
    EXPECT_EQ(names(board({{"mode", "simulation"}})), (std::vector<std::string>{"Cy:400"}));
}

TEST_P(BoardApi, SubmissionsAreLimitedPerAddress) {
    api = std::make_unique<Api>(
        *store, [this] { return now; }, 2);
    submit("Ann", "ok-1-0");
    now += 1000;
    submit("Ann", "ok-1-0");
    now += 1000;
    const ApiResponse third = call("POST", "/api/runs", R"({"name": "Ann", "run": "ok-1-0"})");
    EXPECT_EQ(third.status, 429);
    EXPECT_EQ(third.headers.at("Retry-After"), "58");
    EXPECT_EQ(api->Handle({"POST", "/api/runs", {}, R"({"name": "Ann", "run": "ok-1-0"})", "192.0.2.2"}).status, 202);
    now += 58000;
    submit("Ann", "ok-1-0");
}

TEST_P(BoardApi, ABoardReadIsAnsweredFromMemoryForItsCacheTime) {
    api = std::make_unique<Api>(
        *store, [this] { return now; }, 0, nullptr, 1000);
    submit("Ann", "ok-60000-0_arcade-100-0");
    verifyAll();
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Ann:100"}));
    submit("Bob", "ok-60000-0_arcade-200-0");
    verifyAll();
    now += 999;
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Ann:100"}));
    EXPECT_EQ(names(board({{"category", "open"}, {"rules", "any"}})), (std::vector<std::string>{"Bob:200", "Ann:100"}));
    now += 1;
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Bob:200", "Ann:100"}));
}

TEST_P(BoardApi, ARunWhoseWorkerDiedIsClaimedAgainAfterItsLeaseAndListedOnce) {
    submit("Ann", "ok-60000-0_arcade-100-0");
    const std::optional<Job> dead = store->Claim(now, 5000, "dead worker");
    ASSERT_TRUE(dead);
    EXPECT_FALSE(store->Claim(now + 4999, 5000, "other"));
    const std::optional<Job> again = store->Claim(now + 5000, 5000, "second worker");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->id, dead->id);
    EXPECT_EQ(again->attempts, 2);
    Verdict v;
    v.status = RunStatus::verified;
    v.rounds = {{"arcade", 100, 10, 0, false, 0, 60000}};
    EXPECT_TRUE(store->Finish(*again, v));
    // The first worker was only slow, not dead: its verdict comes too late.
    EXPECT_FALSE(store->Finish(*dead, v));
    EXPECT_FALSE(store->Finish(*again, v));
    EXPECT_FALSE(store->Claim(now + 100000, 5000, "third"));
    EXPECT_EQ(names(board({{"category", "open"}})), (std::vector<std::string>{"Ann:100"}));
}

// What a command prints, through the shell.
std::string OutputOf(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

bool TheGameVerifies() {
    return OutputOf(std::string(FARROWICK_BINARY) + " --help 2>&1").find("--verify") != std::string::npos;
}

// The golden runs, made into links by the game and verified by the game itself.
TEST_P(BoardApi, GoldenRunsAreListedWithTheGamesOwnVerdict) {
    if (!TheGameVerifies()) GTEST_SKIP() << "this farrowick has no --verify yet: its runs are verified by a stand-in";
    settings.verifier.program = FARROWICK_BINARY;
    settings.verifier.cpuSecondsBase = 30;
    settings.verifier.wallSecondsPerCpuSecond = 3;
    const std::string golden = std::string(FARROWICK_SOURCE_DIR) + "/tests/golden/";
    // Two of them (the others replay as long as the master run, to the same
    // end): a short one, and one with a lost round and one cut off by the end.
    for (const char* name : {"simulation", "master"}) {
        SCOPED_TRACE(name);
        const std::string link = OutputOf(std::string(FARROWICK_BINARY) + " --link " + golden + name + "/run.keys");
        const size_t at = link.find("#run=");
        ASSERT_NE(at, std::string::npos) << link;
        const std::string fragment = link.substr(at + 5);
        const json expected =
            json::parse(OutputOf(std::string(FARROWICK_BINARY) + " --verify '#run=" + fragment + "'"));
        int64_t best = 0;
        for (const json& r : expected["rounds"]) best = std::max<int64_t>(best, r["score"].get<int64_t>());

        const std::string listed = submit(name, fragment, {{"score", best}});
        // A forged claim and a damaged link, on the shortest of the runs.
        const bool shortest = std::string(name) == "simulation";
        const std::string forged = shortest ? submit(name, fragment, {{"score", best + 1}}) : "";
        std::string damaged = fragment;
        damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
        damaged.resize(damaged.size() - 3);
        const std::string broken = shortest ? submit(name, damaged) : "";
        verifyAll();

        const json verdict = run(listed);
        EXPECT_EQ(verdict["status"], "verified");
        ASSERT_EQ(verdict["rounds"].size(), expected["rounds"].size());
        for (size_t i = 0; i < expected["rounds"].size(); ++i) {
            for (const char* field : {"mode", "score", "bestTrick", "boosts", "delay"}) {
                EXPECT_EQ(verdict["rounds"][i][field], expected["rounds"][i][field]) << field;
            }
        }
        if (shortest) {
            EXPECT_EQ(run(forged)["reason"], claimNotReached);
            EXPECT_EQ(run(broken)["status"], "refused");
            EXPECT_FALSE(run(broken)["reason"].get<std::string>().empty());
        }
    }
}

// A run's text as a link's fragment: raw deflate, then base64url.
std::string FragmentOf(const std::string& text) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return "";
    std::string packed(deflateBound(&stream, text.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    for (size_t i = 0; i < packed.size(); i += 3) {
        uint32_t n = static_cast<unsigned char>(packed[i]) << 16;
        if (i + 1 < packed.size()) n |= static_cast<unsigned char>(packed[i + 1]) << 8;
        if (i + 2 < packed.size()) n |= static_cast<unsigned char>(packed[i + 2]);
        const size_t count = std::min<size_t>(4, (packed.size() - i) * 4 / 3 + 1);
        for (size_t k = 0; k < count; ++k) out += digits[(n >> (18 - 6 * k)) & 63];
    }
    return out;
}

// Runs the game itself refuses: another version, too long, a bomb, damage.
TEST_P(BoardApi, BadRunsAreRefusedByTheGameAndTheBoardGoesOn) {
    if (!TheGameVerifies()) GTEST_SKIP() << "this farrowick has no --verify yet: its runs are verified by a stand-in";
    settings.verifier.program = FARROWICK_BINARY;
    const std::string record = folder + "/run.run";
    OutputOf(std::string(FARROWICK_BINARY) + " --headless --dir " + folder + "/d --keys " + FARROWICK_SOURCE_DIR +
             "/tests/golden/simulation/run.keys --record " + record);
    std::ifstream in(record, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_TRUE(text.starts_with("version ")) << text.substr(0, 40);
    std::string otherVersion = text;
    otherVersion.replace(0, otherVersion.find('\n'), "version 99");
    const size_t end = text.rfind("\nend ");
    ASSERT_NE(end, std::string::npos);
    const std::string tooLong = text.substr(0, end) + "\nend 14400001\n";

    const std::string good = submit("Ann", FragmentOf(text));
    struct Case {
        std::string run;
        std::string says; // in its reason
    };
    const Case cases[] = {
        {FragmentOf(otherVersion), "version"},
        {FragmentOf(tooLong), "hours"},
        {FragmentOf(std::string(4 << 20, '\n')), "MB"},
        {FragmentOf(text).substr(0, 20) + "AAAAAAAAAAAA", "damaged"},
    };
    std::vector<std::string> ids;
    for (const Case& c : cases) ids.push_back(submit("Mallory", c.run));
    verifyAll();
    EXPECT_EQ(run(good)["status"], "verified") << run(good)["reason"];
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].says);
        const json refused = run(ids[i]);
        EXPECT_EQ(refused["status"], "refused");
        EXPECT_NE(refused["reason"].get<std::string>().find(cases[i].says), std::string::npos) << refused["reason"];
    }
    EXPECT_EQ(names(board({{"category", "open"}, {"mode", "simulation"}})), (std::vector<std::string>{"Ann:69"}));
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardApi, ::testing::Values(StoreKind::sqlite, StoreKind::postgres), StoreKindName);

} // namespace
