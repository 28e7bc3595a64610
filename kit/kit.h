// The SVGA graphics kit: 800 x 600 in 256 colours on two pages of 512 KB,
// points, lines, circles, discs, 8 x 14 text and the point-run transforms.
// Every operation advances the emulated clock by the machine profile's cost.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/kit_types.h"

int16_t DetectCard();
int16_t SetMode800x600();
int16_t SetDrawPage(int16_t page);
int16_t ShowPage(int16_t x, int16_t y, int16_t page);
void WaitRetrace(int16_t n);
void ClearPage(int16_t colour);
void DrawLine(int16_t mode, int16_t colour, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void DrawCircle(int16_t mode, int16_t colour, int16_t xc, int16_t yc, int16_t r);
void DrawFilledCircle(int16_t mode, int16_t colour, int16_t xc, int16_t yc, int16_t r);
void DrawText(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int16_t x, int16_t y);
void DrawTextUpsideDown(int16_t mode, int16_t fg, int16_t bg, std::string_view text, int16_t x,
                        int16_t y);
void RotatePoints(int16_t n, int16_t xc, int16_t yc, int16_t degrees, const Point2* in, Point2* out);
void TranslatePoints(int16_t n, int16_t dx, int16_t dy, const Point2* in, Point2* out);
void ScalePoints(int16_t n, int16_t sx, int16_t sy, const Point2* in, Point2* out);

// The VGA DAC: the index goes to port 0x3C8, then red, green and blue (0..63) to 0x3C9.
inline constexpr uint16_t dacWriteIndexPort = 0x3C8;
inline constexpr uint16_t dacDataPort = 0x3C9;
void WritePort(uint16_t port, uint8_t value);

// SetPoint and GetPoint, inline: the crash flames make millions of them.
#include "kit/kit_points.h"
