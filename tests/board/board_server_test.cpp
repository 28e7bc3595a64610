// farrowick-board as a program: its port under malformed and hostile
// requests, and no accepted run lost or listed twice when the server and a
// worker are killed with SIGKILL.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "board/store.h"
#include "board_process.h"
#include "board_runs.h"
#include "board_stores.h"

namespace {

using nlohmann::json;

// Runs farrowick-board as a child process against the store the test parameter names. Processes
// started by one test get the same store options, so they share data through the store alone.
class BoardServer : public BoardStoreTest {
protected:
    std::vector<std::string> storeOptions() const {
        if (GetParam() == StoreKind::sqlite) return {"--data", folder};
        return {"--database", location};
    }
    // Returns once the child has printed its first line or closed its output, because the
    // BoardProcess constructor blocks on that read. The caller owns the process, and dropping the
    // pointer kills it.
    std::unique_ptr<BoardProcess> start(std::vector<std::string> options) {
        const std::vector<std::string> common = storeOptions();
        options.insert(options.end(), common.begin(), common.end());
        for (const char* o : {"--verifier", FARROWICK_FAKE_VERIFIER}) options.emplace_back(o);
        if (sanitized) options.insert(options.end(), {"--verifier-memory", "0"});
        auto process = std::make_unique<BoardProcess>(options);
        EXPECT_TRUE(process->ready());
        return process;
    }
};

using BoardPort = BoardServer;

TEST_P(BoardPort, MalformedAndHostileRequestsGetA4xxAndTheServerGoesOn) {
    const std::string site = folder + "/site";
    std::filesystem::create_directories(site + "/inner");
    std::ofstream(site + "/index.html") << "<!doctype html><title>Farrowick</title>";
    std::ofstream(folder + "/secret.txt") << "secret";
    std::filesystem::create_symlink(folder + "/secret.txt", site + "/out.txt");
    std::filesystem::create_symlink("../../secret.txt", site + "/inner/up.txt");
    std::filesystem::create_symlink("../index.html", site + "/inner/home.html");
    auto server = start({"--port", "0", "--site", site, "--workers", "0"});
    const int port = server->port();
    ASSERT_GT(port, 0);

    // A client that connects and says nothing holds nobody else up.
    const int idle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    EXPECT_EQ(Http(port, "GET", "/").body, "<!doctype html><title>Farrowick</title>");
    EXPECT_EQ(Http(port, "GET", "/inner/home.html").status, 200) << "a link inside the site is served";
    struct Case {
        std::string request;
        int status;
    };
    const std::string big(70000, 'a');
    const Case cases[] = {
        {"GET /out.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"GET /inner/up.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"GET /../secret.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400},     // a step out is no path
        {"GET /%2e%2e/secret.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400}, // a step out is no path
        {"GET /inner HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"GET /nothing.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404},
        {"PUT /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n", 405},
        {"POST /api/runs HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 70000\r\n\r\n" + big, 413},
        {"POST /api/runs HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n"
         "11170\r\n" +
             big + "\r\n0\r\n\r\n",
         413},
        {"POST /api/runs HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 5\r\n\r\n{\"a\":", 400},
        {"GET / HTTP/1.1\r\nHost x\r\nConnection: close\r\n\r\n", 400}, // a header without its colon
        {"GARBAGE\r\n\r\n", 0},                                         // no HTTP at all: the connection is closed
        {"GET / HTTP/1.1\r\nConnection: close\r\n\r\n", 400},           // HTTP/1.1 without Host
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 60));
        const HttpAnswer answer = SendRaw(port, c.request);
        EXPECT_EQ(answer.status, c.status) << answer.body.substr(0, 200);
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
    }
    const HttpAnswer accepted =
        Http(port, "POST", "/api/runs",
             json{{"name", "Ann"}, {"run", RunOf("arcade:1")}, {"round", 0}, {"player", std::string(32, 'a')}}.dump());
    EXPECT_EQ(accepted.status, 202) << accepted.body;
    EXPECT_EQ(Http(port, "GET", "/api/board").status, 200);
    // A pending run's text goes only to the holder of its secret, in its header.
    const json sent = json::parse(accepted.body);
    const std::string link =
        "GET /api/runs/" + sent.value("id", "") + "/run HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
    EXPECT_EQ(SendRaw(port, link + "\r\n").status, 403);
    EXPECT_EQ(SendRaw(port, link + "X-Run-Secret: " + std::string(32, '0') + "\r\n\r\n").status, 403);
    const HttpAnswer given = SendRaw(port, link + "x-run-secret: " + sent.value("secret", "") + "\r\n\r\n");
    EXPECT_EQ(given.status, 200);
    EXPECT_EQ(json::parse(given.body, nullptr, false).value("link", ""), "/#run=" + RunOf("arcade:1"));
    ::close(idle);
}

TEST_P(BoardServer, KillingTheServerAndAWorkerLosesNoAcceptedRunAndListsNoneTwice) {
    const std::vector<std::string> frontOptions{"--port", "0", "--workers", "0", "--rate", "0"};
    const std::vector<std::string> workerOptions{"--no-http", "--workers", "2", "--lease-seconds", "1"};
    auto front = start(frontOptions);
    auto worker = start(workerOptions);
    std::atomic<int> port = front->port();
    std::mutex mutex;
    std::map<std::string, bool> accepted; // id: whether it should be verified
    auto acceptedCount = [&] {
        const std::lock_guard lock(mutex);
        return static_cast<int>(accepted.size());
    };
    // The players send runs one after the other, sending again what got no answer.
    std::atomic<bool> playersDone = false;
    std::thread players([&] {
        for (int i = 0; acceptedCount() < 100 && i < 2000; ++i) {
            const int n = acceptedCount();
            const bool good = n % 10 != 3;
            const std::string run = RunOf(good ? "slow arcade:" + std::to_string(100 + i) : "version");
            const HttpAnswer answer = Http(
                port, "POST", "/api/runs",
                json{{"name", "P" + std::to_string(i)}, {"run", run}, {"round", 0}, {"player", std::string(32, 'a')}}
                    .dump());
            if (answer.status == 202) {
                const std::lock_guard lock(mutex);
                accepted[json::parse(answer.body)["id"]] = good;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        playersDone = true;
    });
    // Meanwhile the server and a worker are killed, wherever they are.
    for (const int at : {20, 45, 70}) {
        // A server that takes no more runs ends the players, and the test fails below.
        while (acceptedCount() < at && !playersDone) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        front->kill();
        front = start(frontOptions);
        port = front->port();
        if (at != 20) {
            worker->kill();
            worker = start(workerOptions);
        }
    }
    players.join();
    ASSERT_EQ(accepted.size(), 100U) << "the server stopped taking runs";
    // Every accepted run ends verified or refused, once.
    std::unique_ptr<Store> store =
        OpenStore(GetParam() == StoreKind::sqlite ? "sqlite:" + folder + "/board.sqlite3" : location);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    for (const auto& [id, good] : accepted) {
        std::optional<RunView> view;
        while ((view = store->Run(id)) && view->status == RunStatus::pending &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(view) << id;
        EXPECT_EQ(view->status, good ? RunStatus::verified : RunStatus::refused) << id;
        EXPECT_EQ(view->rounds.size(), good ? 1U : 0U) << id;
    }
    BoardQuery all;
    all.category = Category::open;
    all.limit = 1000;
    std::set<std::string> listed;
    for (const BoardEntry& e : store->Board(all)) EXPECT_TRUE(listed.insert(e.id).second) << e.id;
    // A run kept just before a kill took its answer away is listed too
    // (its player sent it again): the accepted ones are all there.
    for (const auto& [id, good] : accepted) EXPECT_EQ(listed.count(id), good ? 1U : 0U) << id;
}

INSTANTIATE_TEST_SUITE_P(Stores, BoardServer, ::testing::Values(StoreKind::sqlite, StoreKind::postgres), StoreKindName);
// The alias gives the port test a suite name of its own, so it runs on sqlite only, while the kill
// test above runs on both stores.
INSTANTIATE_TEST_SUITE_P(Store, BoardPort, ::testing::Values(StoreKind::sqlite), StoreKindName);

} // namespace
