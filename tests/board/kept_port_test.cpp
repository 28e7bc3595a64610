// The port a player's board keeps between starts, so that the page keeps its
// origin (and the browser the records, name and app it keeps for it): the
// choice against ports a test says are taken, then the server itself,
// started again on the port it kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "board/kept_port.h"
#include "board_process.h"

namespace {

namespace fs = std::filesystem;

class KeptPortFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "farrowick-port-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder = name;
    }
    void TearDown() override { fs::remove_all(folder); }
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    fs::path folder;
};

TEST_F(KeptPortFile, IsTheKeptPortWhenFreeElseTheFirstFreeOneWhichItKeepsUnlessItKeptAnother) {
    struct Case {
        const char* kept; // the file's bytes, or null for no file
        std::set<int> taken;
        std::optional<int> port;
        const char* keptAfter; // the file's bytes after, or null for no file
        const char* note;      // a part of the note, or "" for none
    };
    const Case cases[] = {
        {nullptr, {}, 8470, "8470\n", ""},
        {nullptr, {8470, 8471}, 8472, "8472\n", ""},
        {"8475\n", {}, 8475, "8475\n", ""},
        {"9000", {8470}, 9000, "9000", ""},
        {"8475\n", {8470, 8475}, 8471, "8475\n", "is taken (is another board running?); listening on 8471 for now"},
        {"eighty\n", {}, 8470, "8470\n", "keeps no port; it is written anew"},
        {"70000\n", {}, 8470, "8470\n", "keeps no port"},
        {"8470 and more text than a port file has\n", {}, 8470, "8470\n", "keeps no port"},
        {nullptr, {}, std::nullopt, nullptr, ""}, // no port to be had: every one is taken
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const fs::path file = folder / ("web-port-" + std::to_string(i));
        if (c.kept != nullptr) write(file, c.kept);
        const bool allTaken = !c.port;
        std::vector<int> tried;
        const KeptPort kept = ListenOnKeptPort(file.string(), 8470, [&](int port) {
            tried.push_back(port);
            return !allTaken && c.taken.count(port) == 0;
        });
        EXPECT_EQ(kept.port, c.port) << i;
        EXPECT_EQ(fs::exists(file), c.keptAfter != nullptr) << i;
        if (c.keptAfter != nullptr) {
            EXPECT_EQ(read(file), c.keptAfter) << i;
        }
        if (*c.note == '\0') {
            EXPECT_EQ(kept.note, "") << i;
        } else {
            EXPECT_NE(kept.note.find(c.note), std::string::npos) << i << ": " << kept.note;
        }
        if (allTaken) {
            EXPECT_EQ(tried.size(), static_cast<size_t>(keptPortSearch)) << "the search has an end";
        }
    }
}

// The server started twice on one port file listens on the same port; while
// one runs, another takes the next free port for now and leaves the file as
// it was.
TEST_F(KeptPortFile, KeepsTheServersPortFromOneStartToTheNext) {
    const std::string file = (folder / "data/web-port").string();
    // A first port to try that is free now: the one the system gives for port 0.
    const int any = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(any, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(any, reinterpret_cast<sockaddr*>(&address), &size), 0);
    ::close(any);
    const int first = std::min<int>(ntohs(address.sin_port), 65535 - keptPortSearch);
    const auto start = [&] {
        return std::make_unique<BoardProcess>(std::vector<std::string>{
            "--port", std::to_string(first), "--port-file", file, "--data", (folder / "data").string(), "--workers",
            "0"});
    };
    int kept = 0;
    {
        const auto board = start();
        ASSERT_TRUE(board->ready());
        kept = board->port();
        ASSERT_GE(kept, first);
        EXPECT_EQ(read(file), std::to_string(kept) + "\n");
    }
    const auto again = start();
    ASSERT_TRUE(again->ready());
    EXPECT_EQ(again->port(), kept);
    EXPECT_EQ(Http(kept, "GET", "/api/board").status, 200);
    const auto beside = start();
    ASSERT_TRUE(beside->ready());
    EXPECT_NE(beside->port(), kept);
    EXPECT_GT(beside->port(), 0);
    EXPECT_EQ(read(file), std::to_string(kept) + "\n") << "the kept port is not given up while it is taken";
}

} // namespace
