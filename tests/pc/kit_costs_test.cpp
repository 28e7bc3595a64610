// The kit's work on this machine: each operation charges the clock once, its
// call plus each on-screen pixel or point, and the page changes wait for
// the display.
#include <gtest/gtest.h>

#include <string>

#include "kit/kit.h"
#include "pc/clock.h"
#include "pc/machine_profile.h"
#include "support/test_machine.h"

namespace {

// Measures kit operations in simulated time by reading NowNs before and after each call and
// comparing the difference with constants from the machine profile. The fixture gives each test a
// reset machine already in 800x600 mode. Page changes and retrace waits get lower bounds, since
// their length depends on where in a refresh they start, while the table of other operations must
// match to the nanosecond.
class KitCosts : public ::testing::Test {
protected:
    // Setting the mode itself charges the clock, so tests must take their starting time after this
    // has run and compare differences, not absolute times.
    void SetUp() override {
        ResetMachineForTest();
        SetMode800x600();
    }
};

TEST_F(KitCosts, ShowPageAndRetraceWaitOnTheDisplay) {
    int64_t before = NowNs();
    ShowPage(0, 0, 1);
    EXPECT_GE(NowNs() - before, profile::showPage);
    const int64_t refresh = NowNs();
    ShowPage(0, 0, 0); // already at a refresh: on to the next one
    // Half a refresh period is enough to tell a wait for the next refresh from an immediate
    // return, without fixing the exact length.
    EXPECT_GT(NowNs() - refresh, profile::nsPerSecond / profile::refreshHz / 2);
    before = NowNs();
    WaitRetrace(0);
    WaitRetrace(-5);
    // A count of zero or below must cost nothing at all, not even a call charge.
    EXPECT_EQ(NowNs(), before);
    WaitRetrace(3);
    // The first of three retraces may come after only part of a period, so just the two full
    // periods after it are certain.
    EXPECT_GT(NowNs() - before, 2 * profile::nsPerSecond / profile::refreshHz);
}

// Every operation charges the clock once: its call plus each on-screen pixel.
TEST_F(KitCosts, OperationsCostTheirCallAndTheirPixels) {
    struct Case {
        std::string name;
        void (*draw)();
        int64_t ns;
    };
    // Pixel counts come from the clipped shape. "AB" is 2 characters of 8 by 14, so 224 pixels;
    // "A" at (-4, -7) keeps 4 columns and 7 rows, so 28. A disc of radius 1 has 5 pixels, of which
    // 3 remain at the corner. A negative radius or point count leaves the call charge alone.
    const Case cases[] = {
        {"point", [] { SetPoint(drawReplace, 1, 5, 5); }, profile::setPoint},
        {"point off screen", [] { SetPoint(drawReplace, 1, -5, 5); }, profile::setPoint},
        {"get point", [] { GetPoint(-5, 5000); }, profile::getPoint},
        {"clear", [] { ClearPage(3); }, profile::clearPage},
        {"draw page", [] { SetDrawPage(1); }, profile::setDrawPage},
        {"detect", [] { DetectCard(); }, profile::detectCard},
        {"mode", [] { SetMode800x600(); }, profile::setMode},
        {"line", [] { DrawLine(drawXor, 1, 0, 0, 9, 3); }, profile::lineCall + 10 * profile::linePixel},
        {"half line", [] { DrawLine(drawXor, 1, -5, 0, 4, 0); }, profile::lineCall + 5 * profile::linePixel},
        {"line off screen", [] { DrawLine(drawXor, 1, -5, -5, -9, 0); }, profile::lineCall},
        {"line in mode 0", [] { DrawLine(drawNothing, 1, 0, 0, 9, 0); }, profile::lineCall + 10 * profile::linePixel},
        {"circle 0", [] { DrawCircle(drawXor, 1, 9, 9, 0); }, profile::circleCall + profile::circlePixel},
        {"circle 1", [] { DrawCircle(drawXor, 1, 9, 9, 1); }, profile::circleCall + 4 * profile::circlePixel},
        {"circle at the corner", [] { DrawCircle(drawXor, 1, 0, 0, 1); }, profile::circleCall + 2 * profile::circlePixel},
        {"circle -1", [] { DrawCircle(drawXor, 1, 9, 9, -1); }, profile::circleCall},
        {"disc 1", [] { DrawFilledCircle(drawXor, 1, 9, 9, 1); }, profile::discCall + 5 * profile::discPixel},
        {"disc at the corner", [] { DrawFilledCircle(drawXor, 1, 0, 0, 1); }, profile::discCall + 3 * profile::discPixel},
        {"text", [] { DrawText(drawXor, 1, 2, "AB", 0, 0); }, profile::textCall + 224 * profile::textPixel},
        {"text cut", [] { DrawText(drawXor, 1, 2, "A", -4, -7); }, profile::textCall + 28 * profile::textPixel},
        {"text upside down, cut", [] { DrawTextUpsideDown(drawXor, 1, 2, "AB", 3, 599); }, profile::textCall + 4 * 14 * profile::textPixel},
        {"empty text", [] { DrawText(drawXor, 1, 2, "", 0, 0); }, profile::textCall},
        {"rotate", [] { Point2 p[3]; RotatePoints(3, 0, 0, 10, p, p); }, profile::rotateCall + 3 * profile::rotatePoint},
        {"rotate none", [] { Point2 p[1]; RotatePoints(-2, 0, 0, 10, p, p); }, profile::rotateCall},
        {"translate", [] { Point2 p[2]; TranslatePoints(2, 1, 1, p, p); }, profile::translateCall + 2 * profile::translatePoint},
        {"scale", [] { Point2 p[2]; ScalePoints(2, 1, 1, p, p); }, profile::scaleCall + 2 * profile::scalePoint},
        {"port", [] { WritePort(dacDataPort, 1); }, profile::portWrite},
        {"other port", [] { WritePort(0x61, 1); }, profile::portWrite},
    };
    for (const Case& c : cases) {
        const int64_t before = NowNs();
        c.draw();
        // Equality also catches an operation that charges twice, for instance by going through
        // another charged operation.
        EXPECT_EQ(NowNs() - before, c.ns) << c.name;
    }
}

} // namespace
