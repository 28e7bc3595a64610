// The scaler's work on whole rows of host pixels (0x00RRGGBB): scaling a
// game row across by its runs of one colour, and mixing two rows. Each is
// written twice, with SSE2 (on every x86-64) and in plain C++ for other
// targets; the two give the same pixels, bit for bit.
#pragma once

#include <cstdint>

enum class RowCode { plain, sse2 };
#if defined(__SSE2__)
inline constexpr RowCode bestRowCode = RowCode::sse2;
#else
inline constexpr RowCode bestRowCode = RowCode::plain;
#endif

// How a game row of `width` pixels lies across a wider host row: game pixel
// i takes the host columns from columnStart[i] to columnStart[i + 1] - 1
// (columnStart[width] is the host row's width), and where that last column
// crosses into pixel i + 1, borderWeight[i] (1 to 255) is how much of it it
// takes; 0 where it does not.
struct RowsAcross {
    int width = 0;
    const int* columnStart = nullptr;
    const int* borderWeight = nullptr;
};

// Scales game pixels from to to - 1 of row across, into their host columns
// of out (the whole host row): the columns of the others are left alone. A
// run of pixels of one colour is one fill, and only the column on its
// border with the next run is mixed.
void ScaleRowAcross(const RowsAcross& across, const uint32_t* row, uint32_t* out, int from, int to,
                    RowCode code = bestRowCode);

// out[x] = MixColours(upper[x], lower[x], weight) for count pixels.
void MixRows(uint32_t* out, const uint32_t* upper, const uint32_t* lower, int count, int weight,
             RowCode code = bestRowCode);

// out[x] = MixColours(row[x], colour, colourWeight) for count pixels: a row
// mixed with a row of one colour.
void MixRowWithColour(uint32_t* out, const uint32_t* row, uint32_t colour, int count, int colourWeight,
                      RowCode code = bestRowCode);

// How many pixels at the start (or the end) of two rows of count pixels are the same.
int SameAtStart(const uint32_t* a, const uint32_t* b, int count, RowCode code = bestRowCode);
int SameAtEnd(const uint32_t* a, const uint32_t* b, int count, RowCode code = bestRowCode);
