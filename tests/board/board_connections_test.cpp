// The board's port under hostile and unlucky load, in process: trickling
// clients cut at their deadline, the cap of connections from one address,
// a slow answer that holds only its own thread, exceptions answered, the
// client's address behind a trusted proxy, /healthz, /metrics and the
// request log.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "board/api.h"
#include "board/http_server.h"
#include "board/store_pool.h"
#include "board_runs.h"
#include "board_stores.h"

namespace {

using nlohmann::json;

// A client's connection from a loopback address of its own (all of
// 127.0.0.0/8 reaches the board on 127.0.0.1).
class Client {
public:
    Client(const char* from, int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in source{};
        source.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &source.sin_addr);
        sockaddr_in board{};
        board.sin_family = AF_INET;
        board.sin_port = htons(static_cast<uint16_t>(port));
        board.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                     ::connect(fd_, reinterpret_cast<sockaddr*>(&board), sizeof board) == 0;
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() { ::close(fd_); }
    bool connected() const { return connected_; }

    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // The board closed this connection (waits at most waitMs for it to say so).
    bool closedByBoard(int waitMs = 0) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return false;
        char c = 0;
        const ssize_t n = ::recv(fd_, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN);
    }
    // The status of the answer that comes next, 0 when the board closes the
    // connection instead; reads the answer to its end.
    int answer() {
        std::string text;
        char buffer[65536];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0) return 0;
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return 0;
            text.append(buffer, static_cast<size_t>(n));
            const size_t head = text.find("\r\n\r\n");
            if (head == std::string::npos) continue;
            const std::smatch length = [&] {
                std::smatch m;
                static const std::regex contentLength("\r\n[Cc]ontent-[Ll]ength: *([0-9]+)");
                std::regex_search(text.cbegin(), text.cbegin() + static_cast<ptrdiff_t>(head), m, contentLength);
                return m;
            }();
            const size_t body = length.empty() ? 0 : std::stoul(length[1].str());
            if (text.size() >= head + 4 + body) {
                body_ = text.substr(head + 4, body);
                return text.starts_with("HTTP/1.") ? std::atoi(text.c_str() + 9) : 0;
            }
        }
    }
    const std::string& body() const { return body_; }

private:
    int fd_ = -1;
    bool connected_ = false;
    std::string body_;
};

std::string Get(const std::string& path, const std::string& headers = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: board\r\n" + headers + "\r\n";
}

std::string Post(const std::string& path, const std::string& body, const std::string& headers = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: board\r\nContent-Type: application/json\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + headers + "\r\n" + body;
}

// One request on a connection of its own: the answer's status, 0 for none.
int Ask(const char* from, int port, const std::string& request, std::string* body = nullptr) {
    Client client(from, port);
    if (!client.connected() || !client.send(request)) return 0;
    const int status = client.answer();
    if (body != nullptr) *body = client.body();
    return status;
}

std::string ARun() { return json{{"run", RunOf("arcade:1")}, {"round", 0}, {"player", std::string(32, 'a')}}.dump(); }

// A store that never opens: the database is down.
std::unique_ptr<Store> NoStore() { throw StoreError("the database is down"); }

class BoardConnections : public BoardStoreTest {
protected:
    // The board in this process, its store the test's, onSubmitted called
    // in the HTTP thread of each accepted run.
    void serve(HttpSettings settings, std::function<void()> onSubmitted = {}, int rate = 0) {
        const std::string at = location;
        stores = std::make_unique<StorePool>([at] { return OpenStore(at); });
        api = std::make_unique<Api>(*stores, RealTimeMs, rate, std::move(onSubmitted));
        settings.port = 0;
        settings.logRequests = logRequests;
        http = std::make_unique<HttpServer>(settings, *api, operationsStore ? *operationsStore : *stores);
        port = http->port();
    }
    void TearDown() override {
        http.reset();
        BoardStoreTest::TearDown();
    }

    std::unique_ptr<StorePool> stores;
    std::unique_ptr<Store> operationsStore;
    bool logRequests = false;
    std::unique_ptr<Api> api;
    std::unique_ptr<HttpServer> http;
    int port = 0;
};

TEST_P(BoardConnections, TricklingClientsAreCutAtTheDeadlineWhileOthersAreServed) {
    HttpSettings settings;
    settings.requestSeconds = 1;
    settings.idleSeconds = 30; // a byte every 100 ms never leaves a connection idle
    settings.connectionsPerAddress = 0;
    serve(settings);
    // Headers that never end, and a body that never ends, a byte at a time.
    const std::string headers = Get("/api/board", "X-Slow: " + std::string(400, 'a'));
    const std::string body = Post("/api/runs", std::string(400, ' ') + ARun());
    std::vector<std::unique_ptr<Client>> slow;
    std::vector<const std::string*> sending;
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<Client>("127.0.0.2", port));
        ASSERT_TRUE(slow.back()->connected());
        sending.push_back(i % 2 == 0 ? &headers : &body);
    }
    std::vector<size_t> sent(slow.size(), 0);
    std::vector<bool> cut(slow.size(), false);
    int servedMeanwhile = 0;
    // Each would need 40 s to send its request; the board cuts them all at
    // its deadline, so the loop ends long before.
    for (size_t round = 0; round < 400 && std::find(cut.begin(), cut.end(), false) != cut.end(); ++round) {
        for (size_t i = 0; i < slow.size(); ++i) {
            if (cut[i]) continue;
            cut[i] = slow[i]->closedByBoard() || !slow[i]->send(sending[i]->substr(sent[i], 1));
            if (!cut[i]) ++sent[i];
        }
        if (round % 5 == 0) servedMeanwhile += Ask("127.0.0.3", port, Get("/api/board")) == 200 ? 1 : 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    for (size_t i = 0; i < slow.size(); ++i) {
        EXPECT_TRUE(cut[i]) << "connection " << i << " still open after " << sent[i] << " bytes";
        EXPECT_LT(sent[i], sending[i]->size()) << i;
    }
    EXPECT_GT(servedMeanwhile, 0);
    EXPECT_EQ(Ask("127.0.0.2", port, Get("/api/board")), 200) << "the trickler's address may come back";
}

TEST_P(BoardConnections, AFullBoardMakesRoomForTheQuick) {
    HttpSettings settings;
    settings.connectionLimit = 20;
    settings.connectionsPerAddress = 0;
    settings.requestSeconds = 600;
    serve(settings);
    std::vector<std::unique_ptr<Client>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<Client>("127.0.0.2", port));
        ASSERT_TRUE(slow.back()->connected() && slow.back()->send("GET /api/board HTTP/1.1\r\nHost: b"));
    }
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Ask("127.0.0.3", port, Get("/api/board")), 200) << i;
    int shed = 0;
    for (const auto& client : slow) shed += client->closedByBoard(50) ? 1 : 0;
    EXPECT_GE(shed, 1) << "each quick one took the place of the slowest";
}

TEST_P(BoardConnections, OneAddressHoldsAtMostItsCapOfConnections) {
    HttpSettings settings;
    settings.connectionsPerAddress = 3;
    settings.trustedProxies = {"127.0.0.4"};
    serve(settings);
    // A trusted proxy carries many clients: its connections are not capped.
    std::vector<std::unique_ptr<Client>> proxied;
    for (int i = 0; i < 5; ++i) {
        proxied.push_back(std::make_unique<Client>("127.0.0.4", port));
        ASSERT_TRUE(proxied.back()->send(Get("/api/board")));
    }
    for (const auto& client : proxied) EXPECT_EQ(client->answer(), 200);
    // Kept alive after their answers: they stay open, and count.
    std::vector<std::unique_ptr<Client>> held;
    int answered = 0;
    for (int i = 0; i < 5; ++i) {
        held.push_back(std::make_unique<Client>("127.0.0.2", port));
        ASSERT_TRUE(held.back()->connected());
    }
    for (const auto& client : held) answered += client->send(Get("/api/board")) && client->answer() == 200 ? 1 : 0;
    EXPECT_EQ(answered, 3);
    EXPECT_EQ(Ask("127.0.0.3", port, Get("/api/board")), 200) << "another address is served";
    // One of the three goes: its place is free again, once the board has seen it go.
    for (auto& client : held) {
        if (!client->closedByBoard()) {
            client.reset();
            break;
        }
    }
    int again = 0;
    for (int attempt = 0; attempt < 100 && again != 200; ++attempt) {
        again = Ask("127.0.0.2", port, Get("/api/board"));
        if (again != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(again, 200);
}

TEST_P(BoardConnections, ASlowAnswerHoldsOnlyItsOwnThread) {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    HttpSettings settings;
    settings.threads = 4;
    serve(settings, [&] {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    });
    int slowStatus = 0;
    std::thread slow([&] { slowStatus = Ask("127.0.0.2", port, Post("/api/runs", ARun())); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return entered; });
    }
    // The submission is held in its thread (as by a store's fsync): others are answered.
    EXPECT_EQ(Ask("127.0.0.3", port, Get("/api/board")), 200);
    EXPECT_EQ(Ask("127.0.0.3", port, Get("/healthz")), 200);
    EXPECT_EQ(Ask("127.0.0.3", port, Post("/api/tickets", "")), 200);
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    slow.join();
    EXPECT_EQ(slowStatus, 202);
}

TEST_P(BoardConnections, AnyExceptionOfAnAnswerIsA500AndTheBoardGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        int status;
    };
    const Case cases[] = {
        {"a logic error", [] { throw std::logic_error("a bug"); }, 500},
        {"no memory", [] { throw std::bad_alloc(); }, 500},
        {"no std::exception", [] { throw 7; }, 500},
        {"the store", [] { throw StoreError("the disk is full"); }, 503},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http.reset();
        serve({}, c.fault);
        std::string body;
        EXPECT_EQ(Ask("127.0.0.2", port, Post("/api/runs", ARun()), &body), c.status);
        EXPECT_TRUE(json::parse(body, nullptr, false).contains("error")) << body;
        EXPECT_EQ(Ask("127.0.0.2", port, Get("/api/board")), 200);
    }
}

TEST_P(BoardConnections, OnlyATrustedProxyNamesTheClient) {
    HttpSettings settings;
    settings.trustedProxies = {"127.0.0.2", "10.0.0.0/8"};
    // One run a minute from each address: the address counted is what a second run shows.
    serve(settings, {}, 1);
    struct Case {
        const char* from;
        std::string forwardedFor;
        int status;
    };
    // In order: a 429 shows that the address counted had sent its run already.
    const Case cases[] = {
        // An untrusted peer's header is ignored: both runs are its own.
        {"127.0.0.3", "X-Forwarded-For: 203.0.113.1\r\n", 202},
        {"127.0.0.3", "X-Forwarded-For: 203.0.113.2\r\n", 429},
        // Through the proxy each client counts apart, the proxy's own
        // hops skipped and a client's forged entries on the left unused.
        {"127.0.0.2", "X-Forwarded-For: 198.51.100.1\r\n", 202},
        {"127.0.0.2", "X-Forwarded-For: 198.51.100.2, 10.1.2.3\r\n", 202},
        {"127.0.0.2", "X-Forwarded-For: 198.51.100.1\r\n", 429},
        {"127.0.0.2", "X-Forwarded-For: 198.51.100.3\r\nX-Forwarded-For: 198.51.100.2\r\n", 429},
        {"127.0.0.2", "X-Forwarded-For: 198.51.100.4, 198.51.100.5\r\n", 202},
        {"127.0.0.2", "X-Forwarded-For: 198.51.100.4\r\n", 202},
        // The proxy's own requests are its own.
        {"127.0.0.2", "", 202},
        {"127.0.0.2", "", 429},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.forwardedFor);
        EXPECT_EQ(Ask(c.from, port, Post("/api/runs", ARun(), c.forwardedFor)), c.status);
    }
}

TEST_P(BoardConnections, HealthAndMetricsSayWhatAnOperatorNeeds) {
    serve({});
    std::string body;
    EXPECT_EQ(Ask("127.0.0.2", port, Get("/healthz"), &body), 200);
    EXPECT_EQ(body, "ok\n");
    EXPECT_EQ(Ask("127.0.0.2", port, Post("/healthz", "")), 405);

    const auto count = [&](const std::string& code) {
        std::string text;
        EXPECT_EQ(Ask("127.0.0.2", port, Get("/metrics"), &text), 200);
        const std::regex series("farrowick_board_http_responses_total\\{code=\"" + code + "\"\\} ([0-9]+)");
        std::smatch m;
        return std::regex_search(text, m, series) ? std::stoll(m[1].str()) : 0;
    };
    const long long found = count("200");
    const long long missing = count("404");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask("127.0.0.2", port, Get("/api/board")), 200);
    EXPECT_EQ(Ask("127.0.0.2", port, Get("/api/nothing")), 404);
    // Each is counted before it goes out: the two metrics reads before this one were answered 200 too.
    EXPECT_EQ(count("200"), found + 5);
    EXPECT_EQ(count("404"), missing + 1);

    Client client("127.0.0.2", port);
    ASSERT_TRUE(client.send(Get("/metrics")));
    EXPECT_EQ(client.answer(), 200);
    EXPECT_NE(client.body().find("# TYPE farrowick_board_store_errors_total counter"), std::string::npos);

    // The same board with a database that is down.
    http.reset();
    operationsStore = std::make_unique<StorePool>(NoStore);
    serve({});
    EXPECT_EQ(Ask("127.0.0.2", port, Get("/healthz")), 503);
    EXPECT_EQ(Ask("127.0.0.2", port, Get("/metrics")), 200) << "the counts still go out";
}

// The log's lines, from standard error while the board answers.
TEST_P(BoardConnections, EachAnsweredRequestIsOneLineOfTheLog) {
    HttpSettings settings;
    settings.trustedProxies = {"127.0.0.2"};
    logRequests = true;
    serve(settings);
    const std::string logged = folder + "/stderr.txt";
    std::fflush(stderr);
    const int kept = ::dup(2);
    std::FILE* file = std::fopen(logged.c_str(), "w");
    ASSERT_NE(file, nullptr);
    ::dup2(::fileno(file), 2);
    const std::string secret(32, '5');
    EXPECT_EQ(Ask("127.0.0.2", port,
                  Get("/api/runs/0123456789abcdef01234567/run?x=1",
                      "X-Forwarded-For: 198.51.100.7\r\nX-Run-Secret: " + secret + "\r\n")),
              404);
    EXPECT_EQ(Ask("127.0.0.3", port, Get("/a%20b%22%0a?q")), 400);
    // A header without its colon, which the library answers itself.
    EXPECT_EQ(Ask("127.0.0.3", port, "GET /bad?q=1 HTTP/1.1\r\nHost board\r\n\r\n"), 400);
    http.reset(); // a line is written once its answer has gone out: all are, when the server has stopped
    std::fflush(stderr);
    ::dup2(kept, 2);
    ::close(kept);
    std::fclose(file);
    std::ifstream in(logged);
    std::stringstream text;
    text << in.rdbuf();
    const std::regex lines("^at=request method=GET path=/api/runs/0123456789abcdef01234567/run status=404 ms=[0-9]+ "
                           "client=198\\.51\\.100\\.7 bytes=[0-9]+\n"
                           // the target as it came: what decoding would hide (a %00, a %0a) stays visible
                           "at=request method=GET path=/a%20b%22%0a status=400 ms=[0-9]+ "
                           "client=127\\.0\\.0\\.3 bytes=[0-9]+\n"
                           "at=request method=- path=/bad status=400 ms=[0-9]+ client=127\\.0\\.0\\.3 bytes=0\n$");
    EXPECT_TRUE(std::regex_match(text.str(), lines)) << text.str();
    EXPECT_EQ(text.str().find(secret), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Store, BoardConnections, ::testing::Values(StoreKind::sqlite), StoreKindName);

// Each HTTP thread's call on a connection of its own, on either store.
using BoardConnectionsStores = BoardConnections;
TEST_P(BoardConnectionsStores, ConcurrentCallsEachHaveAConnection) {
    HttpSettings settings;
    settings.threads = 6;
    serve(settings);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> clients;
    for (int t = 0; t < 6; ++t) {
        clients.emplace_back([&, t] {
            const std::string from = "127.0.0." + std::to_string(20 + t);
            for (int i = 0; i < 10; ++i) {
                if (Ask(from.c_str(), port, Post("/api/runs", ARun())) != 202) ++wrong;
                if (Ask(from.c_str(), port, Get("/api/board?category=open")) != 200) ++wrong;
                if (Ask(from.c_str(), port, Post("/api/tickets", "")) != 200) ++wrong;
            }
        });
    }
    for (std::thread& c : clients) c.join();
    EXPECT_EQ(wrong, 0);
}
INSTANTIATE_TEST_SUITE_P(Stores, BoardConnectionsStores, ::testing::Values(StoreKind::sqlite, StoreKind::postgres),
                         StoreKindName);

} // namespace
