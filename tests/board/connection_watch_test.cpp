// The watch over the board's connections, on its own clock: sockets of
// socket pairs stand for the clients' connections.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <vector>

#include "board/connection_watch.h"

namespace {

// One connection: the board's end is watched, the client's end tells
// whether the board shut it.
struct Pair {
    int board = -1;
    int client = -1;
    // The handle that Opened gave. A test that closes a connection itself sets it to null, and
    // TearDown then passes that null to Closed.
    WatchedConnection* watched = nullptr;
    Pair() {
        int ends[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        board = ends[0];
        client = ends[1];
    }
    // A copy would close the same two descriptors a second time.
    Pair(const Pair&) = delete;
    Pair& operator=(const Pair&) = delete;
    ~Pair() {
        ::close(board);
        ::close(client);
    }
    // Without waiting, recv gives 0 at the end of the stream and -1 while it is open with nothing
    // to read. The board's descriptor stays open until the destructor, so a 0 means that the watch
    // shut the socket.
    bool shut() const {
        char c = 0;
        return ::recv(client, &c, 1, MSG_DONTWAIT) == 0;
    }
};

class Watch : public ::testing::Test {
protected:
    void start(ConnectionWatch::Settings settings, std::vector<AddressRange> exempt = {}) {
        // A test of another limit can leave requestMs at 0 and gets 10 s.
        settings.requestMs = settings.requestMs > 0 ? settings.requestMs : 10000;
        watch = std::make_unique<ConnectionWatch>(settings, TrustedProxies(std::move(exempt)),
                                                  [this] { return now.load(); });
    }
    Pair& open(const std::string& address) {
        // The vector holds pointers, so the references that open returned stay valid while it
        // grows.
        pairs.push_back(std::make_unique<Pair>());
        pairs.back()->watched = watch->Opened(pairs.back()->board, address);
        return *pairs.back();
    }
    void TearDown() override {
        // The watch lets go of every connection before the pairs, destroyed after it, close their
        // descriptors.
        for (const auto& p : pairs) watch->Closed(p->watched);
        watch.reset();
    }

    // Milliseconds, moved only by the tests, so a deadline can be met to the millisecond without
    // sleeping.
    std::atomic<int64_t> now = 1000000;
    std::unique_ptr<ConnectionWatch> watch;
    std::vector<std::unique_ptr<Pair>> pairs;
};

TEST_F(Watch, ARequestHasItsTimeToArriveAndNoMore) {
    start({0, 10000, 4000, 2000});
    Pair& idle = open("192.0.2.1");
    Pair& answering = open("192.0.2.1");
    Pair& answered = open("192.0.2.1");
    watch->Arrived(answering.watched);
    now += 6000;
    watch->Arrived(answered.watched);
    watch->Answered(answered.watched); // its next request's time starts now
    // 9999 ms after the opening, one short of the limit.
    now += 3999;
    watch->ShutOverdue();
    EXPECT_FALSE(idle.shut());
    now += 1;
    watch->ShutOverdue();
    EXPECT_TRUE(idle.shut()) << "10 s after it opened, whatever it sent";
    EXPECT_FALSE(answering.shut()) << "the board's own time is not counted";
    EXPECT_FALSE(answered.shut());
    // 16000 ms after the opening, and exactly 10 s after the answer given at 6000.
    now += 6000;
    watch->ShutOverdue();
    EXPECT_TRUE(answered.shut());
    EXPECT_FALSE(answering.shut());
}

TEST_F(Watch, WhileConnectionsRunShortTheSlowGiveWay) {
    start({0, 10000, 8, 2000});
    for (int i = 0; i < 5; ++i) open("192.0.2." + std::to_string(i));
    now += 2000;
    watch->ShutOverdue();
    for (const auto& p : pairs) EXPECT_FALSE(p->shut()) << "5 of 8 in use: 10 s";
    open("192.0.2.9");
    now += 1;
    watch->ShutOverdue();
    // The first five have waited 2001 ms and the sixth only 1 ms, so the shorter limit shuts the
    // five alone.
    for (size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i]->shut(), i < 5) << i << ": 6 of 8 in use: 2 s";
}

TEST_F(Watch, BeyondTheLimitANewConnectionTakesTheSlowestOnesPlace) {
    start({0, 10000, 3, 2000});
    Pair& slowest = open("192.0.2.1");
    now += 10;
    Pair& answering = open("192.0.2.2");
    watch->Arrived(answering.watched);
    now += 10;
    Pair& slow = open("192.0.2.3");
    now += 10;
    // The fourth connection where three are allowed: of those waiting, the first has waited
    // longest, 30 ms.
    Pair& quick = open("192.0.2.4");
    EXPECT_TRUE(slowest.shut());
    EXPECT_FALSE(answering.shut()) << "a request being answered is never shed";
    EXPECT_FALSE(slow.shut());
    EXPECT_FALSE(quick.shut());
    watch->Closed(slowest.watched);
    // TearDown must not hand the closed connection's handle to the watch again.
    slowest.watched = nullptr;
    now += 10;
    // Its wait starts anew at 40 ms, so the one opened at 20 ms is now the slowest and gives way
    // to the next.
    watch->Answered(answering.watched); // waiting again, the newest
    Pair& next = open("192.0.2.5");
    EXPECT_TRUE(slow.shut());
    EXPECT_FALSE(answering.shut());
    EXPECT_FALSE(next.shut());
}

TEST_F(Watch, AnAddressHoldsItsCapAndNoMore) {
    start({2, 0, 4000, 2000}, {*ParseAddressRange("10.0.0.0/8")});
    struct Case {
        const char* address;
        bool shut; // when opened after those before
    };
    // The order matters, as each row counts on the connections opened before it.
    const Case cases[] = {
        {"192.0.2.1", false},       {"192.0.2.1", false},       {"192.0.2.1", true},
        {"192.0.2.2", false},       {"2001:db8:1:2::1", false}, {"2001:db8:1:2::ffff", false},
        {"2001:db8:1:2:3::", true}, // one /64 is one holder's
        {"2001:db8:1:3::1", false}, {"10.1.1.1", false},        {"10.1.1.1", false},
        {"10.1.1.1", false}, // a trusted proxy is not capped
    };
    for (const Case& c : cases) EXPECT_EQ(open(c.address).shut(), c.shut) << c.address;
    // One of the first address's goes: its place is free.
    watch->Closed(pairs[0]->watched);
    // Destroys the pair only after Closed has used its handle, and keeps TearDown from closing it
    // again.
    pairs.erase(pairs.begin());
    // The third connection, shut at once and not yet closed, holds no place: one is left of the
    // two, so this one fits and the next does not.
    EXPECT_FALSE(open("192.0.2.1").shut());
    EXPECT_TRUE(open("192.0.2.1").shut());
}

} // namespace
