#include "host_interface/scaled_rows.h"

#include <algorithm>
#include <bit>

#include "host_interface/sharp_scaler.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The end of the run of pixels equal to row[from], at most count.
int endOfRunPlain(const uint32_t* row, int from, int count) {
    const uint32_t colour = row[from];
    int end = from + 1;
    while (end < count && row[end] == colour) ++end;
    return end;
}

void scaleRowAcrossPlain(const RowsAcross& across, const uint32_t* row, uint32_t* out, int from, int to) {
    for (int i = from; i < to;) {
        const int end = endOfRunPlain(row, i, to);
        const uint32_t colour = row[i];
        std::fill(out + across.columnStart[i], out + across.columnStart[end], colour);
        // Inside the run a mix of the colour with itself is the colour: only its last column mixes.
        if (end < across.width && across.borderWeight[end - 1] != 0) {
            out[across.columnStart[end] - 1] = MixColours(colour, row[end], across.borderWeight[end - 1]);
        }
        i = end;
    }
}

#if defined(__SSE2__)

// Four pixels at a time, each channel in 16 bits: a channel times a weight
// of at most 256 stays below 65536, as in MixColours, so the sums are the same.
inline __m128i mixFour(__m128i a, __m128i b, __m128i keep, __m128i take) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), keep),
                                                     _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), take)),
                                       8);
    const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), keep),
                                                      _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), take)),
                                        8);
    return _mm_and_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(0x00FFFFFF));
}

inline __m128i load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

int endOfRunSse2(const uint32_t* row, int from, int count) {
    const uint32_t colour = row[from];
    const __m128i colours = _mm_set1_epi32(static_cast<int>(colour));
    int end = from + 1;
    for (; end + 4 <= count; end += 4) {
        const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(load(row + end), colours)));
        if (same != 0xFFFFu) return end + std::countr_zero(~same) / 4;
    }
    while (end < count && row[end] == colour) ++end;
    return end;
}

void scaleRowAcrossSse2(const RowsAcross& across, const uint32_t* row, uint32_t* out, int from, int to) {
    uint32_t* const rowEnd = out + across.columnStart[to];
    for (int i = from; i < to;) {
        const int end = endOfRunSse2(row, i, to);
        const uint32_t colour = row[i];
        uint32_t* at = out + across.columnStart[i];
        uint32_t* const atEnd = out + across.columnStart[end];
        if (atEnd + 3 <= rowEnd) {
            // Four at a time, the last four reaching past the run: the runs
            // to its right are filled after it, over what it left there (but
            // never past the columns asked for).
            const __m128i colours = _mm_set1_epi32(static_cast<int>(colour));
            for (; at < atEnd; at += 4) store(at, colours);
        } else {
            std::fill(at, atEnd, colour);
        }
        if (end < across.width && across.borderWeight[end - 1] != 0) {
            atEnd[-1] = MixColours(colour, row[end], across.borderWeight[end - 1]);
        }
        i = end;
    }
}

// Two sources of pixels: a row, or one colour all along.
struct FromRow {
    const uint32_t* row;
    __m128i Four(int x) const { return load(row + x); }
    uint32_t One(int x) const { return row[x]; }
};
struct FromColour {
    uint32_t colour;
    __m128i four;
    __m128i Four(int) const { return four; }
    uint32_t One(int) const { return colour; }
};

template <typename Upper, typename Lower>
void mixSse2(uint32_t* out, Upper upper, Lower lower, int count, int weight) {
    const __m128i keep = _mm_set1_epi16(static_cast<int16_t>(256 - weight));
    const __m128i take = _mm_set1_epi16(static_cast<int16_t>(weight));
    int x = 0;
    for (; x + 4 <= count; x += 4) store(out + x, mixFour(upper.Four(x), lower.Four(x), keep, take));
    for (; x < count; ++x) out[x] = MixColours(upper.One(x), lower.One(x), weight);
}

// The first four pixels of a and b that differ somewhere, as a mask of 16 bits (0xFFFF: all the same).
inline unsigned sameFour(const uint32_t* a, const uint32_t* b) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi32(load(a), load(b))));
}

#endif

} // namespace

int SameAtStart(const uint32_t* a, const uint32_t* b, int count, RowCode code) {
    int same = 0;
#if defined(__SSE2__)
    if (code == RowCode::sse2) {
        for (; same + 4 <= count; same += 4) {
            const unsigned mask = sameFour(a + same, b + same);
            if (mask != 0xFFFFu) return same + std::countr_zero(~mask) / 4;
        }
    }
#endif
    (void)code;
    while (same < count && a[same] == b[same]) ++same;
    return same;
}

int SameAtEnd(const uint32_t* a, const uint32_t* b, int count, RowCode code) {
    int same = 0;
#if defined(__SSE2__)
    if (code == RowCode::sse2) {
        for (; same + 4 <= count; same += 4) {
            const int at = count - same - 4;
            const unsigned mask = sameFour(a + at, b + at);
            if (mask != 0xFFFFu) return same + std::countl_zero(~mask << 16) / 4;
        }
    }
#endif
    (void)code;
    while (same < count && a[count - 1 - same] == b[count - 1 - same]) ++same;
    return same;
}

void ScaleRowAcross(const RowsAcross& across, const uint32_t* row, uint32_t* out, int from, int to, RowCode code) {
#if defined(__SSE2__)
    if (code == RowCode::sse2) return scaleRowAcrossSse2(across, row, out, from, to);
#endif
    (void)code;
    scaleRowAcrossPlain(across, row, out, from, to);
}

void MixRows(uint32_t* out, const uint32_t* upper, const uint32_t* lower, int count, int weight, RowCode code) {
#if defined(__SSE2__)
    if (code == RowCode::sse2) return mixSse2(out, FromRow{upper}, FromRow{lower}, count, weight);
#endif
    (void)code;
    for (int x = 0; x < count; ++x) out[x] = MixColours(upper[x], lower[x], weight);
}

void MixRowWithColour(uint32_t* out, const uint32_t* row, uint32_t colour, int count, int colourWeight, RowCode code) {
#if defined(__SSE2__)
    if (code == RowCode::sse2) {
        const FromColour colours{colour, _mm_set1_epi32(static_cast<int>(colour))};
        return mixSse2(out, FromRow{row}, colours, count, colourWeight);
    }
#endif
    (void)code;
    for (int x = 0; x < count; ++x) out[x] = MixColours(row[x], colour, colourWeight);
}
