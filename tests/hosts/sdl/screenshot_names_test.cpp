// F12's screenshots take the first free name by creating it: a name taken
// (even by a link that leads nowhere) is passed over and never written over,
// and any other failure ends the search at once with its reason.
#include <gtest/gtest.h>

#include "hosts/sdl/window_layout.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

class ScreenshotNames : public ScratchFolder {};

TEST_F(ScreenshotNames, TheFirstFreeNameIsTakenAndNoneWrittenOver) {
    writeBytes("farrowick-0001.png", "mine");
    fs::create_symlink("nowhere/at/all", "farrowick-0002.png");
    std::string name;
    ASSERT_EQ(SaveScreenshotFile("picture", name), 0);
    EXPECT_EQ(name, "farrowick-0003.png");
    EXPECT_EQ(readBytes("farrowick-0003.png"), "picture");
    EXPECT_EQ(readBytes("farrowick-0001.png"), "mine");
    EXPECT_FALSE(fs::exists("nowhere"));
    ASSERT_EQ(SaveScreenshotFile("next", name), 0);
    EXPECT_EQ(name, "farrowick-0004.png");
}

// A folder that is gone (as root no permission stops a write, but this
// does): the first name's failure is the answer, not 9,999 tries.
TEST_F(ScreenshotNames, AnyOtherFailureStopsAtTheFirstName) {
    fs::create_directory("gone");
    fs::current_path("gone");
    fs::remove(folder / "gone");
    std::string name;
    EXPECT_EQ(SaveScreenshotFile("picture", name), ENOENT);
    EXPECT_EQ(name, "farrowick-0001.png");
    fs::current_path(folder);
}

TEST_F(ScreenshotNames, EveryNameTakenIsSaidSo) {
    for (int n = 1; n <= lastScreenshotNumber; ++n) writeBytes(ScreenshotFileName(n), "");
    std::string name;
    EXPECT_EQ(SaveScreenshotFile("picture", name), EEXIST);
}

} // namespace
