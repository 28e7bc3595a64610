// The settings file on disk: read without ever waiting or filling memory,
// saved whole under its lock into the file as it is at the time of the save,
// so that the player's lines and other windows' changes stay.
#include "hosts/sdl/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "support/exit_status.h"
#include "support/scratch_folder.h"
#include "support/unprivileged_child.h"

namespace {

namespace fs = std::filesystem;


// Starts from default-constructed settings and lets change set a few fields, so a comparison with
// the result also checks that every field left alone still has its default.
WindowSettings with(const std::function<void(WindowSettings&)>& change) {
    WindowSettings settings;
    change(settings);
    return settings;
}

// Tests here name the same files both relatively ("pipe") and through folder, so they count on the
// scratch folder being the current directory.
class SettingsFolder : public ScratchFolder {
protected:
    std::string path() const { return (folder / "farrowick.conf").string(); }

    // A failed read is only a non-fatal failure here, and the parser's problems are dropped: a
    // test that cares about bad lines has to call ParseSettings itself.
    static WindowSettings settingsIn(const std::string& file) {
        std::string text, error;
        EXPECT_TRUE(ReadSettingsFile(file, text, error)) << error;
        std::vector<std::string> problems;
        return ParseSettings(text, file, problems);
    }
    // The names in folder besides the file and its lock: a save leaves none.
    static std::set<std::string> othersIn(const fs::path& where) {
        // The set sorts the names, so a comparison does not depend on the order in which the
        // directory lists them.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(where)) {
            const std::string name = entry.path().filename().string();
            if (name != "farrowick.conf" && name != "farrowick.conf.lock") names.insert(name);
        }
        return names;
    }
};

TEST_F(SettingsFolder, SavedIntoAFolderMadeForItAndReadBack) {
    const fs::path config = folder / "config/farrowick";
    const std::string file = (config / "farrowick.conf").string();
    std::string text, error;
    // Not even the folder exists yet, and that still counts as success with empty text. The save
    // below has to make both levels, config and farrowick.
    EXPECT_TRUE(ReadSettingsFile(file, text, error)) << "a missing file is the defaults";
    EXPECT_EQ(text, "");
    const WindowSettings scaled = with([](WindowSettings& s) { s.scale = 2; });
    // A save takes the settings before and after a change and writes the difference; here only
    // scale differs from the defaults.
    ASSERT_TRUE(SaveSettingsFile(file, WindowSettings{}, scaled, error)) << error;
    EXPECT_EQ(settingsIn(file), scaled);
    EXPECT_EQ(othersIn(config), std::set<std::string>{}) << "no pending file is left behind";
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0644));
}

TEST_F(SettingsFolder, NoPlainFileIsReadOrSavedAndNothingWaits) {
    // Opening a pipe without a writer for plain reading blocks, so a lost check would show as a
    // hanging test and not as a failed one.
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    fs::create_directory("folder");
    fs::create_symlink("pipe", "link-to-pipe");
    // /dev/zero never reaches an end, so reading it to the end would fill memory.
    fs::create_symlink("/dev/zero", "link-to-zero");
    for (const char* name : {"pipe", "folder", "link-to-pipe", "link-to-zero"}) {
        const std::string file = (folder / name).string();
        std::string text, error;
        EXPECT_FALSE(ReadSettingsFile(file, text, error)) << name;
        // The message names the path as it was given, not the link's target. The read also tells
        // what follows for the player, while the save below gives the reason alone.
        EXPECT_EQ(error, "farrowick: cannot use the settings in " + file +
                             ": it is no plain file; the window starts with the default settings and does not "
                             "save them");
        EXPECT_EQ(text, "");
        // The two settings differ in mute, so the refusal cannot come from there being nothing to
        // save.
        EXPECT_FALSE(SaveSettingsFile(file, WindowSettings{}, with([](WindowSettings& s) { s.mute = true; }), error))
            << name;
        EXPECT_EQ(error, "farrowick: Cannot save the settings in " + file + ": it is no plain file");
    }
    // symlink_status does not follow links. A save that put a new file in place of the old name
    // would have turned the pipe or the link into a plain file.
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status("pipe")));
    EXPECT_TRUE(fs::is_symlink("link-to-zero"));
    // No lock may appear beside a link's target, nor in the folder: othersIn leaves out only
    // farrowick.conf.lock, so a pipe.lock would show in the set below.
    EXPECT_FALSE(fs::exists("/dev/zero.lock"));
    EXPECT_EQ(othersIn(folder), (std::set<std::string>{"folder", "link-to-pipe", "link-to-zero", "pipe"}));
}

TEST_F(SettingsFolder, AFileLargerThanTheLimitIsNeitherReadWholeNorWrittenOver) {
    std::string text, error;
    // One comment line of settingsFileLimit - 1 signs and its newline: exactly the limit, the
    // largest size still accepted.
    writeBytes(path(), std::string(settingsFileLimit - 1, '#') + "\n");
    EXPECT_TRUE(ReadSettingsFile(path(), text, error)) << "a file right at the limit is read";
    EXPECT_EQ(text.size(), settingsFileLimit);

    // A sparse file of a gigabyte: the read stops at the limit, without the gigabyte in memory.
    fs::resize_file(path(), 1ull << 30);
    EXPECT_FALSE(ReadSettingsFile(path(), text, error));
    EXPECT_EQ(error, "farrowick: cannot use the settings in " + path() +
                         ": it is larger than 64 KB; the window starts with the default settings and does not "
                         "save them");
    // text still held the full 64 KB of the read before, so this shows that a refused read empties
    // it.
    EXPECT_EQ(text, "");
    EXPECT_FALSE(SaveSettingsFile(path(), WindowSettings{}, with([](WindowSettings& s) { s.mute = true; }), error));
    EXPECT_EQ(error, "farrowick: Cannot save the settings in " + path() + ": it is larger than 64 KB");
    // The size is unchanged, so the refused save neither cut the file short nor replaced it by a
    // small one.
    EXPECT_EQ(fs::file_size(path()), 1ull << 30);
}

TEST_F(SettingsFolder, ALockFileThatIsAPipeIsAMessageNotAHang) {
    writeBytes(path(), "mute = no\n");
    // The lock's name is the settings file's with .lock added. Opening a pipe can block for want
    // of a process at its other end, so the lock needs the same check as the settings.
    ASSERT_EQ(::mkfifo("farrowick.conf.lock", 0644), 0);
    std::string error;
    EXPECT_FALSE(SaveSettingsFile(path(), WindowSettings{}, with([](WindowSettings& s) { s.mute = true; }), error));
    // The path is that of the settings file; the words "its lock file" tell which of the two is at
    // fault.
    EXPECT_EQ(error, "farrowick: Cannot save the settings in " + path() + ": its lock file: it is no plain file");
    EXPECT_EQ(readBytes(path()), "mute = no\n");
}

TEST_F(SettingsFolder, ALinkStaysALinkAndTheFileKeepsItsMode) {
    fs::create_directory("synced");
    writeBytes("synced/farrowick.conf", "scale = 2 # mine\n");
    fs::permissions("synced/farrowick.conf", fs::perms(0600));
    // The link's target is relative, so it is resolved from the folder that holds the link.
    fs::create_symlink("synced/farrowick.conf", "farrowick.conf");
    std::string error;
    // Before and after differ in scale alone, 2 to 3, so only that value is replaced in its line
    // and the comment behind it stays.
    ASSERT_TRUE(SaveSettingsFile(path(), with([](WindowSettings& s) { s.scale = 2; }),
                                 with([](WindowSettings& s) { s.scale = 3; }), error))
        << error;
    EXPECT_TRUE(fs::is_symlink("farrowick.conf"));
    EXPECT_EQ(fs::read_symlink("farrowick.conf"), "synced/farrowick.conf");
    EXPECT_EQ(readBytes("synced/farrowick.conf"), "scale = 3 # mine\n");
    // A file made by a save gets 0644, as the first test shows, so 0600 here means the mode was
    // carried over from the old file.
    EXPECT_EQ(fs::status("synced/farrowick.conf").permissions(), fs::perms(0600));
    // This looks beside the real file, not beside the link. A lock file there would pass, since
    // othersIn leaves its name out.
    EXPECT_EQ(othersIn(folder / "synced"), std::set<std::string>{});
}

TEST_F(SettingsFolder, LinesThePlayerAddedWhileTheGameRanStay) {
    // The third line is bad on purpose: the parser reports it by its number, and the save must
    // later leave it as the player typed it.
    const std::string atStart = "# mine\nmute = yes   # the beeps hurt\nscale = 3x\n";
    writeBytes(path(), atStart);
    std::string text, error;
    ASSERT_TRUE(ReadSettingsFile(path(), text, error));
    std::vector<std::string> problems;
    const WindowSettings read = ParseSettings(text, path(), problems);
    EXPECT_EQ(problems, std::vector<std::string>{path() + ":3: bad scale '3x' (1 to 16, or auto)"});

    const std::string added = "# added while playing\nintegers = maybe\n";
    // Writes the whole file anew with two more lines, standing for an editor used while the game
    // runs; read still holds what was there at the start.
    writeBytes(path(), atStart + added);
    WindowSettings changed = read;
    changed.mute = false;
    // read and changed agree on scale, so the bad line is not touched. Had the save written every
    // setting, 3x would be gone.
    ASSERT_TRUE(SaveSettingsFile(path(), read, changed, error)) << error;
    EXPECT_EQ(readBytes(path()), "# mine\nmute = no   # the beeps hurt\nscale = 3x\n" + added);
}

TEST_F(SettingsFolder, TwoWindowsNeverUndoEachOther) {
    writeBytes(path(), "scale = 2\n");
    const WindowSettings atStart = settingsIn(path());
    // Each window keeps its own copy and does not read the file again, so the copies drift apart
    // from the file and from each other.
    WindowSettings first = atStart, second = atStart;
    std::string error;
    // before has to be copied ahead of the change, because the save works from the difference. A
    // failed ASSERT leaves only this lambda; the test itself goes on.
    const auto save = [&](WindowSettings& window, const std::function<void(WindowSettings&)>& change) {
        const WindowSettings before = window;
        change(window);
        ASSERT_TRUE(SaveSettingsFile(path(), before, window, error)) << error;
    };
    save(first, [](WindowSettings& s) { s.scale = 3; });
    save(second, [](WindowSettings& s) { s.fullscreen = true; });
    // second still holds scale 2 when it saves fullscreen, yet the 3 from first stays, because
    // scale is no part of second's change.
    EXPECT_EQ(settingsIn(path()), with([](WindowSettings& s) { s.scale = 3; s.fullscreen = true; }));
    save(first, [](WindowSettings& s) { s.scale = 4; });
    save(second, [](WindowSettings& s) { s.fullscreen = false; });
    // second goes from its own 2 to 5 while the file says 4: when both change the same setting,
    // the later save wins.
    save(second, [](WindowSettings& s) { s.scale = 5; });
    EXPECT_EQ(settingsIn(path()), with([](WindowSettings& s) { s.scale = 5; }));
}

// Windows saving at the same moment: each changes its own setting many
// times, and every last change is in the file.
TEST_F(SettingsFolder, WindowsSavingAtOnceKeepEachOthersLastChange) {
    // An odd number of saves leaves each flag flipped from where it began; with an even one a lost
    // last change could look like the default.
    constexpr int windows = 5, saves = 21;
    std::vector<pid_t> children;
    for (int window = 0; window < windows; ++window) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child > 0) {
            children.push_back(child);
            continue;
        }
        WindowSettings settings;
        // The child reports by its exit status, since a failed EXPECT in it would not reach the
        // parent. _exit then skips the rest of the test and the fixture's teardown.
        bool saved = true;
        for (int n = 1; n <= saves; ++n) {
            const WindowSettings before = settings;
            switch (window) {
            // Stays within the valid 1 to 16: n = 15 gives 16, n = 16 gives 1, and the last, n =
            // 21, gives 6.
            case 0: settings.scale = n % 16 + 1; break;
            case 1: settings.fullscreen = !settings.fullscreen; break;
            case 2: settings.integerScale = !settings.integerScale; break;
            case 3: settings.mute = !settings.mute; break;
            default: settings.pauseOnFocusLoss = !settings.pauseOnFocusLoss; break;
            }
            std::string error;
            // The call stands before &&, so the remaining saves still run after one has failed.
            saved = SaveSettingsFile("farrowick.conf", before, settings, error) && saved;
        }
        ::_exit(saved ? 0 : 1);
    }
    // Every child must have ended before the file is read, or a last change might still be on its
    // way.
    for (const pid_t child : children) EXPECT_EQ(ExitStatusOf(child), 0);
    // Scale is 21 % 16 + 1 = 6; the four flags have each been flipped 21 times.
    EXPECT_EQ(settingsIn(path()), (WindowSettings{saves % 16 + 1, true, true, true, false}));
    EXPECT_EQ(othersIn(folder), std::set<std::string>{});
}

// Runs the save in a child process as an unprivileged user and returns its message.
std::string saveInChild(const std::string& file, const WindowSettings& before, const WindowSettings& after) {
    return TextFromUnprivilegedChild([&] {
        std::string error;
        // Success gives the word "saved", so a save that should have been refused fails the
        // comparison with a readable text.
        return SaveSettingsFile(file, before, after, error) ? std::string("saved") : error;
    });
}

TEST_F(SettingsFolder, AFolderThatCannotBeWrittenKeepsTheOldFile) {
    std::string error;
    const WindowSettings scaled = with([](WindowSettings& s) { s.scale = 2; });
    // This first save has to come before the folder loses its write permission, as it makes the
    // file that must survive.
    ASSERT_TRUE(SaveSettingsFile(path(), WindowSettings{}, scaled, error)) << error;
    const std::string saved = readBytes(path());
    // Everyone may read and enter; as root the child is not the owner and may
    // not write anyway, as a user the owner's write bit is dropped too.
    fs::perms mode = fs::perms(0755);
    if (::geteuid() != 0) mode &= ~fs::perms::owner_write;
    fs::permissions(folder, mode);
    // Root is not held back by mode bits, so the save runs in a child without that privilege.
    EXPECT_EQ(saveInChild(path(), scaled, with([](WindowSettings& s) { s.scale = 3; })),
              "farrowick: Cannot save the settings in " + path() + ": Permission denied");
    EXPECT_EQ(readBytes(path()), saved);
    EXPECT_EQ(othersIn(folder), std::set<std::string>{});
}

TEST_F(SettingsFolder, AFileInTheWayOfTheFolderIsAClearMessage) {
    writeBytes("config", "a file, not a folder");
    const std::string file = (folder / "config/farrowick/farrowick.conf").string();
    std::string text, error;
    EXPECT_FALSE(ReadSettingsFile(file, text, error));
    // rfind with position 0 tests for a prefix and leaves open what follows. A file where a folder
    // should be is an error, unlike a missing folder, which means the defaults.
    EXPECT_EQ(error.rfind("farrowick: cannot use the settings in " + file + ": Not a directory", 0), 0u) << error;
    EXPECT_FALSE(SaveSettingsFile(file, WindowSettings{}, with([](WindowSettings& s) { s.mute = true; }), error));
    // Only the start is fixed for the save; the reason it gives may differ from the read's.
    EXPECT_EQ(error.rfind("farrowick: Cannot save the settings in " + file + ": ", 0), 0u) << error;
    EXPECT_EQ(readBytes("config"), "a file, not a folder");
}

} // namespace
