// farrowick-board --config FILE: the file's settings, the command line over
// them, and every bad line named by its file and number.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/board_options.h"

namespace {

class BoardConfig : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = (std::filesystem::temp_directory_path() / "farrowick-config-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder = name;
        file = folder + "/board.conf";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void write(const std::string& text, mode_t mode = 0600) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        ::chmod(file.c_str(), mode);
    }
    std::optional<BoardOptions> parse(std::vector<std::string> arguments) {
        error.clear();
        arguments.insert(arguments.begin(), {"--config", file});
        return ParseBoardOptions(arguments, error);
    }

    std::string folder, file, error;
};

TEST_F(BoardConfig, SetsTheLongOptionsWithCommentsBlankLinesAndEitherLineEnd) {
    write("\xEF\xBB\xBF# the board\r\n"
          "\n"
          "   port = 8443   # after a blank, a comment\r\n"
          "database=postgresql://board:pa#ss@db.example/board\n"
          "listen = ::1\n"
          "site = \"/srv/farrowick site\"\n"
          "\t workers = 3\n"
          "no-http = true\n"
          "verifier-memory = 0"); // the last line without its line end
    const std::optional<BoardOptions> o = parse({});
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->port, 8443);
    EXPECT_EQ(o->database, "postgresql://board:pa#ss@db.example/board"); // a # inside a value stays
    EXPECT_EQ(o->listen, "::1");
    EXPECT_EQ(o->site, "/srv/farrowick site");
    EXPECT_EQ(o->workers, 3);
    EXPECT_FALSE(o->http);
    EXPECT_EQ(o->verifierMemoryMb, 0);
    EXPECT_TRUE(o->warnings.empty()); // readable by its owner alone
}

TEST_F(BoardConfig, TheCommandLineWinsOverTheFile) {
    write("port = 8443\nworkers = 3\nno-http = false\ndatabase = postgresql://db/board\n");
    const std::optional<BoardOptions> o =
        parse({"--port", "9000", "--no-http", "--data", folder + "/store", "--workers", "2"});
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->port, 9000);
    EXPECT_EQ(o->workers, 2);
    EXPECT_FALSE(o->http);
    // One store: the command line's SQLite folder replaces the file's PostgreSQL.
    EXPECT_EQ(o->data, folder + "/store");
    EXPECT_EQ(o->database, "");
    // --config may come anywhere on the command line.
    const std::vector<std::string> later{"--port", "9001", "--config", file};
    const std::optional<BoardOptions> after = ParseBoardOptions(later, error);
    ASSERT_TRUE(after) << error;
    EXPECT_EQ(after->port, 9001);
    EXPECT_EQ(after->workers, 3);
}

TEST_F(BoardConfig, ABadLineIsAnErrorNamingTheFileAndTheLine) {
    const struct {
        const char* text;
        const char* message; // after "FILE:"
    } cases[] = {
        {"port = 8080\n\nprot = 8081\n", "3: unknown option '--prot'"},
        {"# a comment\nport = eighty\n", "2: --port takes a number from 0 to 65535"},
        {"workers = 300\n", "1: --workers takes a number from 0 to 256"},
        {"database = mysql://db\n", "1: --database takes a postgresql:// address"},
        {"port 8080\n", "1: expected name = value"},
        {"postgresql://board:secret@db\n", "1: expected name = value"},
        {"port =\n", "1: port needs a value"},
        {"--port = 8080\n", "1: '--port' is no option's name (port, database, ...)"},
        {"Port = 8080\n", "1: 'Port' is no option's name (port, database, ...)"},
        {"no-http = maybe\n", "1: no-http is a flag: true or false, not 'maybe'"},
        {"hide = abc\n", "1: hide is no setting: give it on the command line"},
        {"config = other.conf\n", "1: config is no setting: give it on the command line"},
        {"port = 80\x01"
         "80\n",
         "1: a control character; a line is name = value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write(c.text);
        EXPECT_FALSE(parse({}));
        EXPECT_EQ(error, file + ":" + c.message);
    }
}

TEST_F(BoardConfig, AFileThatCannotBeReadIsNamedAndNeverWaitedOn) {
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {folder + "/missing.conf", "cannot read the config file " + folder + "/missing.conf: "},
        {folder, "cannot read the config file " + folder + ": "},
        {folder + "/fifo", "cannot read the config file " + folder + "/fifo: "},
        {folder + "/large.conf", "the config file " + folder + "/large.conf is larger than 64 KB"},
    };
    ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0600), 0);
    std::ofstream(folder + "/large.conf") << std::string(64 * 1024, '#') << "\nport = 1\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        error.clear();
        EXPECT_FALSE(ParseBoardOptions({"--config", c.path}, error));
        EXPECT_TRUE(error.starts_with(c.message)) << error;
    }
    EXPECT_FALSE(ParseBoardOptions({"--config"}, error));
    EXPECT_EQ(error, "--config takes a file");
    write("port = 1\n");
    EXPECT_FALSE(ParseBoardOptions({"--config", file, "--config", file}, error));
    EXPECT_EQ(error, "--config is given twice");
}

TEST_F(BoardConfig, WarnsWhenEveryUserMayReadTheDatabasesAddress) {
    const struct {
        const char* text;
        mode_t mode;
        bool warned;
    } cases[] = {
        {"database = postgresql://board:secret@db/board\n", 0644, true},
        {"database = postgresql://board:secret@db/board\n", 0640, false},
        {"database = postgresql://board:secret@db/board\n", 0600, false},
        {"port = 8080\n", 0644, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + std::to_string(c.mode));
        write(c.text, c.mode);
        const std::optional<BoardOptions> o = parse({});
        ASSERT_TRUE(o) << error;
        ASSERT_EQ(o->warnings.size(), c.warned ? 1U : 0U);
        if (c.warned) {
            EXPECT_NE(o->warnings[0].find(file), std::string::npos);
            EXPECT_EQ(o->warnings[0].find("secret"), std::string::npos); // the warning never says the password
        }
    }
}

TEST(BoardPackageConfig, TheShippedConfigIsValidAndKeepsTheStoreInTheServicesFolder) {
    std::string error;
    const std::optional<BoardOptions> o =
        ParseBoardOptions({"--config", std::string(FARROWICK_SOURCE_DIR) + "/packaging/board.conf"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->data, "/var/lib/farrowick-board");
    EXPECT_EQ(o->listen, "127.0.0.1");
    EXPECT_TRUE(o->http);
}

} // namespace
