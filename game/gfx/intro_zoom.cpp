// The intro zoom: the figure shrinks by half a unit of size a frame.
#include "game/gfx/intro_zoom.h"

#include <utility>

#include "game/gfx/bike_model.h"
#include "game/gfx/scene.h"
#include "kit/kit.h"
#include "kit/numbers.h"
#include "game/app/game_state.h"

namespace {
// Animates the figure's shrinking on two alternating pages. introZoom sets the pages and the size;
// drawZoomFrame scales the raw outline into the shared pose, from which drawBikeFigure then draws.
// The outline itself stays unscaled, so rounding never builds up between frames.
constexpr int16_t figurePoints = 12;
constexpr double modelScale = 95.0; // the resting scale, 95/256
} // namespace

void drawZoomFrame(float size) {
    if (bike().bikeModel.size() < static_cast<size_t>(pointListSize)) buildBikeModel();
    if (bike().bikePose.size() < static_cast<size_t>(pointListSize)) bike().bikePose.resize(pointListSize);
    const int16_t scale = RoundToInt16(double(size) * modelScale);
    Point2* pose = &bike().bikePose[1];
    ScalePoints(figurePoints, scale, scale, &bike().bikeModel[1], pose);
    TranslatePoints(figurePoints, 200, 569, pose, pose);
    DrawLine(drawReplace, 15, 0, 570, 800, 570);
    // Circles need scaling apart from the points: size 10 gives radii 70 and 40, size 1 the ride's
    // 7 and 4.
    drawBikeFigure(15, 10, 7, RoundToInt16(double(size) * 7.0), RoundToInt16(double(size) * 4.0));
}

void introZoom() {
    buildBikeModel();
    int16_t shown = 1;
    int16_t drawn = 0;
    float size = 10.0f;
    while (size >= 1.0f) {
        // Shows the page completed in the previous pass, so drawing stays out of sight.
        ShowPage(0, 0, shown);
        SetDrawPage(drawn);
        ClearPage(0);
        drawZoomFrame(size);
        std::swap(shown, drawn);
        size = float(double(size) - 0.5);
    }
}
