// --clip: the GIF, decoded with giflib, shows at every frame exactly the
// picture --shot takes at that frame's time (through the palette's changes,
// each frame in a table of its own colours and leaving unchanged pixels as
// they were), keeps time with delays of 3, 3 and 4 hundredths, and is
// refused as --shot is (a path it cannot take before the run, with
// status 2: tests/program/output_files_test.cpp has the rest).
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "pc/machine_profile.h"
#include "program/clip_frames.h"
#include "support/png_pixels.h"
#include "support/scratch_folder.h"
#include "support/shipped_records.h"
#include "support/test_machine.h"

namespace fs = std::filesystem;

namespace {

using Picture = std::vector<uint32_t>;

// What a viewer shows: each frame drawn over the one before, in the colours
// of its own table or the file's, its transparent pixels left as they were.
struct DecodedClip {
    std::vector<Picture> frames;
    std::vector<int> delays;
    std::vector<ClipRect> places;
    std::vector<int> tableSizes; // 0: the file's table
    int framesLeavingPixels = 0;
};

DecodedClip decode(const std::string& path) {
    DecodedClip clip;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        ADD_FAILURE() << "giflib cannot open " << path << ": " << GifErrorString(error);
        return clip;
    }
    if (DGifSlurp(gif) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read " << path << ": " << GifErrorString(gif->Error);
    } else {
        EXPECT_EQ(gif->SWidth, screenWidth);
        EXPECT_EQ(gif->SHeight, screenHeight);
        Picture canvas(static_cast<size_t>(screenWidth) * screenHeight, 0xFFFFFFFFu);
        for (int i = 0; i < gif->ImageCount; ++i) {
            const SavedImage& image = gif->SavedImages[i];
            const GifImageDesc& d = image.ImageDesc;
            const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
            EXPECT_NE(map, nullptr) << "frame " << i << " has no colours";
            if (map == nullptr) break;
            clip.tableSizes.push_back(d.ColorMap != nullptr ? d.ColorMap->ColorCount : 0);
            GraphicsControlBlock control{};
            DGifSavedExtensionToGCB(gif, i, &control);
            EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
            clip.delays.push_back(control.DelayTime);
            clip.places.push_back({d.Left, d.Top, d.Width, d.Height});
            clip.framesLeavingPixels += control.TransparentColor != NO_TRANSPARENT_COLOR;
            for (int y = 0; y < d.Height; ++y)
                for (int x = 0; x < d.Width; ++x) {
                    const int index = image.RasterBits[static_cast<size_t>(y) * d.Width + x];
                    if (index == control.TransparentColor) continue;
                    const GifColorType c = map->Colors[index];
                    canvas[static_cast<size_t>(d.Top + y) * screenWidth + d.Left + x] =
                        static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
                }
            clip.frames.push_back(canvas);
        }
    }
    DGifCloseFile(gif, &error);
    return clip;
}

// The frame's time as --shot takes it: from + k * 1000 / 30 ms, to the nanosecond.
std::string frameMs(double fromMs, int k) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", fromMs + k * 1000.0 / 30.0);
    return text;
}

class Clip : public ScratchFolder {
protected:
    // The arcade golden run: the title, a ride, a crash and its flames. Each
    // run in a fresh folder, as the records a run saves show on the next title.
    std::vector<std::string> goldenRun() {
        const std::string keys = std::string(FARROWICK_SOURCE_DIR) + "/tests/golden/arcade/run.keys";
        return {"--headless", "--dir", "game" + std::to_string(++runs), "--keys", keys};
    }
    int runs = 0;
    static int run(const std::vector<std::string>& args, std::string* said = nullptr) {
        ::testing::internal::CaptureStderr();
        const int status = RunGameForTest(args);
        const std::string text = ::testing::internal::GetCapturedStderr();
        if (said != nullptr) *said = text;
        return status;
    }
    // The clip's frames against --shot pictures of another run at the frames' times.
    void expectFramesAreTheShots(double fromMs, double toMs) {
        std::vector<std::string> clipRun = goldenRun();
        clipRun.insert(clipRun.end(), {"--clip", "clip.gif", "--clip-from", frameMs(fromMs, 0), "--clip-to",
                                       frameMs(toMs, 0)});
        ASSERT_EQ(run(clipRun), 0);
        const DecodedClip clip = decode("clip.gif");
        const int expected = static_cast<int>((toMs - fromMs) * 30 / 1000);
        ASSERT_EQ(static_cast<int>(clip.frames.size()), expected);
        std::vector<std::string> shotRun = goldenRun();
        for (int k = 0; k < expected; ++k)
            shotRun.insert(shotRun.end(), {"--shot", frameMs(fromMs, k) + ":shot" + std::to_string(k) + ".png"});
        ASSERT_EQ(run(shotRun), 0);
        for (int k = 0; k < expected; ++k) {
            EXPECT_TRUE(clip.frames[k] == readPng("shot" + std::to_string(k) + ".png").pixels)
                << "frame " << k << " of the clip from " << fromMs << " ms";
            EXPECT_EQ(clip.delays[k], k % 3 == 2 ? 4 : 3) << k;
        }
    }
};

TEST_F(Clip, EveryFrameIsTheShotAtItsTimeOnTheTitleWithItsPulsingColour) {
    expectFramesAreTheShots(0, 1500);
    // The title's pulsing entry changes the palette from frame to frame; the
    // frames still name only the few colours they show, and leave the rest.
    const DecodedClip clip = decode("clip.gif");
    EXPECT_GT(clip.framesLeavingPixels, 5);
    for (size_t k = 1; k < clip.tableSizes.size(); ++k) EXPECT_LE(clip.tableSizes[k], 16) << k;
}

TEST_F(Clip, EveryFrameIsTheShotAtItsTimeThroughARideAndACrash) {
    // The ride's palette changes early and comes back.
    expectFramesAreTheShots(3000, 4000);
    expectFramesAreTheShots(10000, 12000);
    // A clip starting between refreshes and at a frame's odd nanosecond.
    expectFramesAreTheShots(12345.6, 13345.6);
}

TEST_F(Clip, FramesFallOnEveryOtherRefreshAndKeepTime) {
    for (int64_t k = 0; k < 300; ++k) EXPECT_EQ(RefreshAtOrBefore(ClipFrameNs(0, k)), 2 * k) << k;
    // From a time between refreshes, frames stay two refreshes apart.
    const int64_t from = 1'234'567'890;
    for (int64_t k = 1; k < 300; ++k)
        EXPECT_EQ(RefreshAtOrBefore(ClipFrameNs(from, k)) - RefreshAtOrBefore(ClipFrameNs(from, k - 1)), 2) << k;
    int hundredths = 0;
    for (int64_t k = 0; k < 300; ++k) hundredths += ClipFrameDelay(k);
    EXPECT_EQ(hundredths, 1000) << "300 frames last ten seconds";
}

TEST_F(Clip, OfTenSecondsOfARideOrTheTitleIsSmallAndHoldsOnlyWhatChanged) {
    std::vector<std::string> args = goldenRun();
    args.insert(args.end(), {"--clip", "ride.gif", "--clip-from", "3000", "--clip-to", "13000"});
    ASSERT_EQ(run(args), 0);
    EXPECT_LT(fs::file_size("ride.gif"), 150'000u);
    const DecodedClip clip = decode("ride.gif");
    ASSERT_EQ(clip.frames.size(), 300u);
    EXPECT_EQ(clip.places[0], (ClipRect{0, 0, screenWidth, screenHeight}));
    int smaller = 0;
    for (const ClipRect& place : clip.places) smaller += place.w * place.h < screenWidth * screenHeight / 2;
    EXPECT_GT(smaller, 150) << "most frames hold less than half the picture";
    ASSERT_EQ(run({"--headless", "--dir", "title", "--until", "10000", "--clip", "title.gif"}), 0);
    EXPECT_LT(fs::file_size("title.gif"), 400'000u);
}

TEST_F(Clip, OfTheWholeRunByDefaultAndOfAnUnreachedTimeTheLastPicture) {
    ASSERT_EQ(run({"--headless", "--dir", "game", "--until", "1000", "--clip", "whole.gif"}), 0);
    EXPECT_EQ(decode("whole.gif").frames.size(), 30u);
    ASSERT_EQ(run({"--headless", "--dir", "game", "--until", "1000", "--clip", "late.gif", "--clip-from", "5000",
                   "--shot", "5000:last.png"}),
              0);
    const DecodedClip late = decode("late.gif");
    ASSERT_EQ(late.frames.size(), 1u);
    EXPECT_TRUE(late.frames[0] == readPng("last.png").pixels);
}

TEST_F(Clip, BadValuesGetTheMessagesAndStatusesOfShot) {
    fs::create_directories("game");
    writeBytes("game/bikehigh.sco", shippedRecords());
    fs::create_directory("folder.gif");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string said;
    };
    const std::vector<Case> cases = {
        {{"--clip", "folder.gif"}, 2, "cannot write clip '" + (folder / "folder.gif").string() + "': Is a directory"},
        {{"--clip", "never/there.gif"}, 2, "cannot write clip '" + (folder / "never/there.gif").string() + "'"},
        {{"--clip", "game/bikehigh.sco"}, 2, "option '--clip' would overwrite the records file"},
        {{"--clip", "a.gif", "--clip-from", "2000", "--clip-to", "1000"}, 2,
         "an end at or before the start of the clip for option '--clip-to'"},
        {{"--clip", "a.gif", "--clip-to", "0"}, 2, "option '--clip-to'"},
        {{"--clip", "a.gif", "--clip-from", "-5"}, 2, "bad value '-5' (milliseconds, 0 to 50000000000) for option '--clip-from'"},
        {{"--clip-from", "100"}, 2, "no --clip FILE for option '--clip-from'"},
        {{"--clip", ""}, 2, "an empty file name for option '--clip'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless", "--dir", "game", "--until", "500"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string said;
        EXPECT_EQ(run(args, &said), c.status) << c.args[0] << " " << c.args[1];
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(readBytes("game/bikehigh.sco"), shippedRecords());
    }
    EXPECT_FALSE(fs::exists("a.gif"));
}

// The changed rectangle is found in colours, not indices: a changed palette
// entry changes every pixel that shows it.
TEST(ClipRectangle, HoldsEveryPixelWhoseColourChanged) {
    std::vector<uint8_t> before(static_cast<size_t>(screenWidth) * screenHeight, 1), now = before;
    ScanOutColours colours{};
    colours[1] = 0x112233;
    colours[2] = 0x445566;
    colours[3] = 0x445566;
    EXPECT_TRUE(ChangedRect(before.data(), colours, now.data(), colours).empty());
    now[10 * screenWidth + 20] = 2;
    now[30 * screenWidth + 5] = 2;
    EXPECT_EQ(ChangedRect(before.data(), colours, now.data(), colours), (ClipRect{5, 10, 16, 21}));
    ScanOutColours brighter = colours;
    brighter[2] = 0xFFFFFF;
    now = before;
    for (const int x : {400, 450}) before[100 * screenWidth + x] = now[100 * screenWidth + x] = 2;
    now[200 * screenWidth + 300] = 3;
    brighter[3] = colours[1];
    EXPECT_EQ(ChangedRect(before.data(), colours, now.data(), brighter), (ClipRect{400, 100, 51, 1}))
        << "index 3 in place of 1 shows the same colour now; index 2 got brighter";
}

} // namespace

// A frame's own table: drawn over the picture before, it shows exactly the
// picture now, from a table of the colours it shows, each once, of 2, 4, ...
// or 256 entries; unchanged pixels in long runs are left rather than written.
TEST(ClipFrameImage, ShowsThePictureNowFromATableOfItsOwnColours) {
    const size_t size = static_cast<size_t>(screenWidth) * screenHeight;
    ScanOutColours dim{}, bright{};
    for (int i = 0; i < 256; ++i) {
        dim[i] = static_cast<uint32_t>(i) * 0x010101u;
        bright[i] = 0x800000u | static_cast<uint32_t>(i);
    }
    dim[7] = dim[3]; // two indices, one colour
    struct Case {
        const char* what;
        std::vector<uint8_t> before, now; // empty before: the first frame
        ScanOutColours beforeColours, nowColours;
        ClipRect place;
        size_t entries;
        bool leaves;
    };
    // A still picture of four colours in stripes, and what changes on it.
    std::vector<uint8_t> texture(size);
    for (size_t i = 0; i < size; ++i) texture[i] = static_cast<uint8_t>(20 + i / 4 % 4);
    std::vector<uint8_t> plain(size, 3), twoIndices = plain, spot = texture, dots = plain, everyIndex = texture;
    for (size_t x = 0; x < size; x += 2) twoIndices[x] = 7;
    for (int y = 100; y < 140; ++y) spot[static_cast<size_t>(y) * screenWidth + 300] = 5;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; x += 2) dots[static_cast<size_t>(y) * screenWidth + x] = static_cast<uint8_t>(9 + x);
    for (int x = 0; x < 768; ++x) everyIndex[x] = static_cast<uint8_t>(x / 3);
    // A block painted over a still picture but for one pixel, of a colour shown nowhere else.
    std::vector<uint8_t> withOne = plain, block = plain;
    for (int y = 0; y < 10; ++y) std::fill_n(block.begin() + static_cast<ptrdiff_t>(y) * screenWidth, 100, 9);
    withOne[50] = block[50] = 12;
    const std::vector<Case> cases = {
        {"the first frame, two indices of one colour",
         {},
         twoIndices,
         dim,
         dim,
         {0, 0, screenWidth, screenHeight},
         2,
         false},
        {"a spot on a still picture", texture, spot, dim, dim, {250, 90, 100, 60}, 2, true},
        {"dots among still pixels", plain, dots, dim, dim, {0, 0, 20, 10}, 16, false},
        {"the palette changed", spot, spot, dim, bright, {280, 80, 40, 80}, 8, false},
        {"every colour on a still picture", texture, everyIndex, bright, bright, {0, 0, screenWidth, 10}, 256, false},
        {"a frame like the one before", plain, plain, dim, dim, {0, 0, 1, 1}, 2, true},
        {"a block over a still picture", withOne, block, dim, dim, {0, 0, 120, 10}, 4, false},
    };
    for (const Case& c : cases) {
        ClipFrameImage image;
        MakeClipFrameImage(c.before.empty() ? nullptr : c.before.data(), c.beforeColours, c.now.data(), c.nowColours,
                           c.place, image);
        EXPECT_EQ(image.colours.size(), c.entries) << c.what;
        EXPECT_EQ(image.unchanged.has_value(), c.leaves) << c.what;
        ASSERT_EQ(image.indices.size(), static_cast<size_t>(c.place.w) * c.place.h) << c.what;
        int wrong = 0;
        for (int y = 0; y < c.place.h; ++y)
            for (int x = 0; x < c.place.w; ++x) {
                const size_t at = static_cast<size_t>(c.place.y + y) * screenWidth + c.place.x + x;
                const uint8_t index = image.indices[static_cast<size_t>(y) * c.place.w + x];
                ASSERT_LT(index, image.colours.size()) << c.what;
                const uint32_t shown = index == image.unchanged ? c.beforeColours[c.before[at]] : image.colours[index];
                wrong += shown != c.nowColours[c.now[at]];
            }
        EXPECT_EQ(wrong, 0) << c.what;
    }
}
