// Draws the game's icon with the game's own kit: the bike and rider as the
// intro zoom draws them at four times their size, cut out and shrunk to the
// sizes a desktop asks for. Run at build time: render_icon OUTDIR SIZE...
// writes OUTDIR/SIZExSIZE/apps/farrowick.png; render_icon --rgba FILE SIZE
// writes one size as raw RGBA bytes, for the window to carry inside.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "files/safe_file.h"
#include "game/gfx/bike_model.h"
#include "game/gfx/scene.h"
#include "host_interface/png_writer.h"
#include "kit/kit.h"
#include "kit/numbers.h"
#include "kit/video_state.h"
#include "game/app/game_state.h"
#include "pc/pc.h"

namespace {

struct Rgba {
    double r = 0, g = 0, b = 0, a = 0;
};

// The game's own figure as the intro zoom draws it at one size, on a
// cleared page 0. Thick strokes read better on a small icon: it is drawn
// five times, a pixel apart across and up and down.
void drawFigure(float size) {
    SetMode800x600();
    buildBikeModel();
    const int16_t scale = RoundToInt16(size * 95.0);
    const int16_t wheel = RoundToInt16(size * 7.0);
    const int16_t head = RoundToInt16(size * 4.0);
    constexpr std::pair<int, int> offsets[] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& [dx, dy] : offsets) {
        ScalePoints(12, scale, scale, &bike().bikeModel[1], &bike().bikePose[1]);
        TranslatePoints(12, static_cast<int16_t>(400 + dx), static_cast<int16_t>(300 + dy), &bike().bikePose[1],
                        &bike().bikePose[1]);
        drawBikeFigure(15, 10, 7, wheel, head);
    }
}

// Through the program's one PNG writer and its one way of replacing a file.
bool writePng(const std::string& path, int size, const std::vector<uint8_t>& rgba) {
    const std::vector<uint8_t> png = PngFileBytes({rgba.data(), size, size, true});
    return !png.empty() && ReplaceFile(path, {reinterpret_cast<const char*>(png.data()), png.size()}) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: render_icon OUTDIR SIZE... | render_icon --rgba FILE SIZE\n");
        return 2;
    }
    // The figure is drawn on a machine of its own; its time does not matter.
    HostServices nowhere;
    MachineObserver nobody;
    const auto machine = std::make_unique<GameMachine>();
    const PoweredPc on(*machine, nowhere, nobody, {});
    bike().bikeModel.assign(pointListSize, Point2{});
    bike().bikePose.assign(pointListSize, Point2{});
    drawFigure(4.0f);

    // The square around everything drawn, with a small margin.
    int left = screenWidth, right = -1, top = screenHeight, bottom = -1;
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            if (video().memory[static_cast<size_t>(y) * screenWidth + x] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    const int side = std::max(right - left, bottom - top) * 13 / 10 + 1;
    const int x0 = (left + right) / 2 - side / 2;
    const int y0 = (top + bottom) / 2 - side / 2;

    const auto& dac = video().dac;
    for (int argi = 2; argi < argc; ++argi) {
        const bool raw = std::string(argv[1]) == "--rgba";
        if (raw && argi == 2) continue; // the file's name
        const int size = std::atoi(argv[argi]);
        if (size <= 0) return 2;
        std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
        for (int iy = 0; iy < size; ++iy) {
            for (int ix = 0; ix < size; ++ix) {
                // Average the source pixels under the icon pixel (a box filter).
                const int sx0 = x0 + ix * side / size, sx1 = x0 + (ix + 1) * side / size;
                const int sy0 = y0 + iy * side / size, sy1 = y0 + (iy + 1) * side / size;
                Rgba sum;
                int count = 0;
                for (int sy = sy0; sy < std::max(sy1, sy0 + 1); ++sy) {
                    for (int sx = sx0; sx < std::max(sx1, sx0 + 1); ++sx) {
                        ++count;
                        if (sx < 0 || sy < 0 || sx >= screenWidth || sy >= screenHeight) continue;
                        const uint8_t index = video().memory[static_cast<size_t>(sy) * screenWidth + sx];
                        if (index == 0) continue;
                        sum.r += dac[index].red * 255.0 / 63.0;
                        sum.g += dac[index].green * 255.0 / 63.0;
                        sum.b += dac[index].blue * 255.0 / 63.0;
                        sum.a += 255.0;
                    }
                }
                // Lit pixels over a dark round backdrop, so that the white wheels
                // show on light desktops too.
                uint8_t* out = &rgba[(static_cast<size_t>(iy) * size + ix) * 4];
                const double cx = ix + 0.5 - size / 2.0, cy = iy + 0.5 - size / 2.0;
                const double edge = size / 2.0 - std::hypot(cx, cy);
                const double backdrop = std::clamp(edge + 0.5, 0.0, 1.0);
                const double cover = std::min(1.0, 1.6 * sum.a / 255.0 / count);
                const double lit = sum.a / 255.0;
                const double dark[3] = {12, 14, 40};
                const double colour[3] = {lit > 0 ? sum.r / lit : 0, lit > 0 ? sum.g / lit : 0,
                                          lit > 0 ? sum.b / lit : 0};
                const double alpha = std::max(backdrop, cover);
                for (int c = 0; c < 3; ++c) {
                    const double v = alpha > 0
                        ? (colour[c] * cover + dark[c] * backdrop * (1 - cover)) / alpha : 0;
                    out[c] = static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
                }
                out[3] = static_cast<uint8_t>(std::lround(alpha * 255.0));
            }
        }
        if (raw) {
            const std::filesystem::path parent = std::filesystem::path(argv[2]).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent);
            if (ReplaceFile(argv[2], {reinterpret_cast<const char*>(rgba.data()), rgba.size()}) != 0) {
                std::fprintf(stderr, "render_icon: cannot write %s\n", argv[2]);
                return 1;
            }
            continue;
        }
        const std::string folder = std::string(argv[1]) + "/" + std::to_string(size) + "x" +
                                   std::to_string(size) + "/apps";
        std::filesystem::create_directories(folder);
        if (!writePng(folder + "/farrowick.png", size, rgba)) {
            std::fprintf(stderr, "render_icon: cannot write %s/farrowick.png\n", folder.c_str());
            return 1;
        }
    }
    return 0;
}
