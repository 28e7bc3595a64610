// The settings file: read, written back with the player's lines kept, saved safely.
#include "hosts/sdl/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

WindowSettings parsed(const std::string& text, std::vector<std::string>& problems) {
    return ParseSettings(text, "farrowick.conf", problems);
}

TEST(SettingsFile, ReadsEverySettingAndNamesEachBadLine) {
    std::vector<std::string> problems;
    EXPECT_EQ(parsed("", problems), WindowSettings{});
    const WindowSettings all = parsed("# mine\n  scale = 3\r\nfullscreen=yes\ninteger-scale = yes\nmute = yes\n"
                                      "pause-on-focus-loss = no\n\n",
                                      problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(all, (WindowSettings{3, true, true, true, false}));
    EXPECT_EQ(parsed("scale = auto\n", problems).scale, 0);

    const WindowSettings bad = parsed("scale = 17\nscale = 2.5\nfullscreen = maybe\nvolume = 11\njust words\n"
                                      "mute = yes\n",
                                      problems);
    const std::vector<std::string> expected = {
        "farrowick.conf:1: bad scale '17' (1 to 16, or auto)",
        "farrowick.conf:2: bad scale '2.5' (1 to 16, or auto)",
        "farrowick.conf:3: bad value 'maybe' for fullscreen (yes or no)",
        "farrowick.conf:4: unknown setting 'volume'",
        "farrowick.conf:5: not a 'name = value' line",
    };
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(bad, (WindowSettings{0, false, false, true, true})) << "bad lines keep the defaults";
}

TEST(SettingsFile, WritingKeepsThePlayersLinesAndReadsBackTheSame) {
    const std::string fresh = SettingsText("", WindowSettings{});
    for (const char* line : {"scale = auto\n", "fullscreen = no\n", "integer-scale = no\n", "mute = no\n",
                             "pause-on-focus-loss = yes\n"}) {
        EXPECT_NE(fresh.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(fresh.front(), '#') << "the file says what it is";

    const std::string mine = "# my own note\nfullscreen = yes\nvolume = 11\n  scale = 2\n";
    const WindowSettings changed{3, false, false, false, true};
    const std::string text = SettingsText(mine, changed);
    EXPECT_EQ(text.rfind("# my own note\nfullscreen = no\nvolume = 11\nscale = 3\n", 0), 0u) << text;
    std::vector<std::string> problems;
    EXPECT_EQ(parsed(text, problems), changed);
    EXPECT_EQ(problems, std::vector<std::string>{"farrowick.conf:3: unknown setting 'volume'"});
    EXPECT_EQ(SettingsText(text, changed), text) << "nothing grows from one save to the next";
}

class SettingsFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/farrowick-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        fs::permissions(folder, fs::perms::owner_all);
        fs::remove_all(folder);
    }
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    fs::path folder;
};

TEST_F(SettingsFolder, SavedIntoAFolderMadeForItAndReadBack) {
    const std::string path = (folder / "config/farrowick/farrowick.conf").string();
    std::string text, error;
    EXPECT_TRUE(ReadSettingsFile(path, text, error)) << "a missing file is the defaults";
    EXPECT_TRUE(text.empty());
    ASSERT_TRUE(WriteSettingsFile(path, "scale = 2\n", error)) << error;
    ASSERT_TRUE(ReadSettingsFile(path, text, error)) << error;
    EXPECT_EQ(text, "scale = 2\n");
    EXPECT_FALSE(fs::exists(path + ".new"));
}

TEST_F(SettingsFolder, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    const std::string path = (folder / "farrowick.conf").string();
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(path, "scale = 2\n", error));
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteSettingsFile(path, "scale = 3\n", error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(read(path), "scale = 2\n");
}

TEST_F(SettingsFolder, AFileInTheWayOfTheFolderIsAClearMessage) {
    std::ofstream(folder / "config") << "a file, not a folder";
    std::string error;
    EXPECT_FALSE(WriteSettingsFile((folder / "config/farrowick/farrowick.conf").string(), "scale = 2\n", error));
    EXPECT_NE(error.find("cannot save the settings in"), std::string::npos) << error;
    EXPECT_EQ(read(folder / "config"), "a file, not a folder");
}

} // namespace
