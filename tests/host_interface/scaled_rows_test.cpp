// The scaler's row work in plain C++ and with SSE2: the same pixels, and
// the pixels MixColours makes.
#include "host_interface/scaled_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "host_interface/sharp_scaler.h"

namespace {

// Every check below runs once for each code against the same expected values, so the two must
// agree with each other too.
constexpr RowCode codes[] = {RowCode::plain, RowCode::sse2};

// Any 32 bits: the byte above the colours must not reach the result.
std::vector<uint32_t> anyPixels(int count, unsigned seed) {
    // A fixed seed gives the same pixels on every run, so a failure can be repeated.
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(static_cast<size_t>(count));
    for (uint32_t& p : pixels) p = static_cast<uint32_t>(random());
    return pixels;
}

// Lengths around the four pixels SSE2 takes at once, and a long one.
constexpr int counts[] = {0, 1, 3, 4, 5, 7, 8, 9, 801};
// Weights are parts of 256 taken from the second pixel: 64 takes a quarter of it and three
// quarters of the first. 1 and 255 are the least and the greatest that still mix.
constexpr int weights[] = {1, 64, 128, 200, 255};

TEST(ScaledRows, MixesAreMixColoursAtEveryLengthAndWeight) {
    for (int count : counts) {
        // Different seeds, because with equal rows neither a wrong weight nor swapped rows would
        // show.
        const auto upper = anyPixels(count, 1), lower = anyPixels(count, 2);
        for (int weight : weights) {
            for (RowCode code : codes) {
                SCOPED_TRACE(testing::Message()
                             << count << " pixels, weight " << weight << ", code " << static_cast<int>(code));
                // One pixel more than the row, as a guard: code that stores four pixels at once
                // and runs over the end would overwrite it. It also gives back() an element when
                // count is 0.
                std::vector<uint32_t> rows(static_cast<size_t>(count) + 1, 0xDEADBEEFu);
                std::vector<uint32_t> withColour = rows;
                MixRows(rows.data(), upper.data(), lower.data(), count, weight, code);
                // The single colour has its top byte set as well, so the same check covers
                // dropping that byte here.
                MixRowWithColour(withColour.data(), upper.data(), 0xAB123456u, count, weight, code);
                for (int x = 0; x < count; ++x) {
                    ASSERT_EQ(rows[static_cast<size_t>(x)], MixColours(upper[x], lower[x], weight)) << x;
                    ASSERT_EQ(withColour[static_cast<size_t>(x)], MixColours(upper[x], 0xAB123456u, weight)) << x;
                }
                EXPECT_EQ(rows.back(), 0xDEADBEEFu) << "past the row";
                EXPECT_EQ(withColour.back(), 0xDEADBEEFu) << "past the row";
            }
        }
    }
}

// Two rows that differ at some pixels: the same pixels before the first and after the last.
TEST(ScaledRows, SameAtStartAndEndStopAtTheFirstAndLastDifference) {
    for (int count : counts) {
        const auto a = anyPixels(count, 3);
        // Starts up to 12 put the first difference at each place within the first three groups of
        // four. A start equal to count stands for rows that do not differ.
        for (int first = 0; first <= std::min(count, 12); ++first) {
            for (int last : {first, first + 1, first + 5, count - 1, count}) {
                // Both inside the row, or no difference at all.
                if (last < first || (last >= count && first < count) || (first == count && last != count)) continue;
                auto b = a;
                // The two changes flip different bits. When first and last are the same pixel,
                // flipping one bit twice would undo the difference.
                if (first < count) b[static_cast<size_t>(first)] ^= 1;
                if (last < count) b[static_cast<size_t>(last)] ^= 0x100;
                // Only the pixels after the last difference count: with 9 pixels and the last
                // difference at 6, pixels 7 and 8 are the same, so 2. Equal rows give the whole
                // count.
                const int sameAtEnd = first == count ? count : count - 1 - last;
                for (RowCode code : codes) {
                    SCOPED_TRACE(testing::Message() << count << " pixels, " << first << " to " << last << ", code "
                                                    << static_cast<int>(code));
                    EXPECT_EQ(SameAtStart(a.data(), b.data(), count, code), first);
                    EXPECT_EQ(SameAtEnd(a.data(), b.data(), count, code), sameAtEnd);
                }
            }
        }
    }
}

// A row across by its taps, as the scaler lays it out.
struct Across {
    // Source pixel i is the first pixel of host columns columnStart[i] up to, but not including,
    // columnStart[i + 1]; borderWeight[i] is the share of the next pixel in the last of those
    // columns. The extra entry at the end closes the last pixel's run.
    std::vector<int> columnStart, borderWeight;
    std::vector<ScaleTap> taps;
    explicit Across(int from, int to)
        : columnStart(static_cast<size_t>(from) + 1), borderWeight(static_cast<size_t>(from)) {
        // Each source pixel must come first in some tap, so this serves enlarging: a pixel without
        // a column would keep its start at 0.
        taps = SharpScaleTaps(from, to);
        // Going right to left, the leftmost column of each pixel writes last and so stays as its
        // start.
        for (int x = to - 1; x >= 0; --x) columnStart[static_cast<size_t>(taps[static_cast<size_t>(x)].first)] = x;
        columnStart.back() = to;
        // The end entry must be set before this loop, which finds a pixel's last column from the
        // next pixel's start. From 1 to 3, columnStart is {0, 3}, so the weight is that of
        // taps[2].
        for (int i = 0; i < from; ++i)
            borderWeight[static_cast<size_t>(i)] =
                taps[static_cast<size_t>(columnStart[static_cast<size_t>(i) + 1] - 1)].nextWeight;
    }
    // Made of pointers into this object's vectors, so the Across must outlive what it returns.
    RowsAcross Rows() const { return {static_cast<int>(borderWeight.size()), columnStart.data(), borderWeight.data()}; }
};

// Runs of every length, at every place against SSE2's four pixels, up to the row's end.
TEST(ScaledRows, RowsAcrossAreTheirTapsMixedAtEveryRunAndWidth) {
    struct Case {
        int from, to;
    };
    // All of these enlarge, from barely (33 to 37) to 3.6 times (40 to 144), so pixels get runs of
    // different lengths.
    for (const Case c :
         {Case{1, 3}, Case{5, 6}, Case{7, 13}, Case{13, 29}, Case{40, 72}, Case{40, 144}, Case{33, 37}}) {
        const Across across(c.from, c.to);
        std::mt19937 random(static_cast<unsigned>(c.to));
        for (int trial = 0; trial < 20; ++trial) {
            std::vector<uint32_t> row(static_cast<size_t>(c.from));
            const uint32_t colours[] = {0x000000u, 0xFFFFFFu, 0x00AA00u};
            for (size_t x = 0; x < row.size();) {
                // Odd trials have runs of 1 to 3 pixels, even ones 1 to 12. Neighbouring runs may
                // draw the same colour and join into a longer one.
                const size_t run = 1 + random() % (trial % 2 ? 3 : 12);
                const uint32_t colour = colours[random() % 3];
                // The inner loop moves x on, which is why the outer one has no step; the last run
                // is cut at the row's end.
                for (size_t end = std::min(row.size(), x + run); x < end; ++x) row[x] = colour;
            }
            // The whole row, and a part of it: only its pixels' columns are drawn.
            const int partFrom = static_cast<int>(random() % static_cast<unsigned>(c.from));
            // At least one pixel and never past the row: with 5 pixels and partFrom 3, partTo is 4
            // or 5.
            const int partTo = partFrom + 1 + static_cast<int>(random() % static_cast<unsigned>(c.from - partFrom));
            for (const auto& [from, to] : {std::pair{0, c.from}, std::pair{partFrom, partTo}}) {
                for (RowCode code : codes) {
                    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to << ", trial " << trial << ", pixels "
                                                    << from << " to " << to << ", code " << static_cast<int>(code));
                    std::vector<uint32_t> out(static_cast<size_t>(c.to) + 1, 0xDEADBEEFu);
                    ScaleRowAcross(across.Rows(), row.data(), out.data(), from, to, code);
                    const int drawnFrom = across.columnStart[static_cast<size_t>(from)];
                    const int drawnTo = across.columnStart[static_cast<size_t>(to)];
                    // Runs to c.to inclusive, so the guard pixel after the row is checked along
                    // with the columns outside the part.
                    for (int x = 0; x <= c.to; ++x) {
                        if (x < drawnFrom || x >= drawnTo) {
                            ASSERT_EQ(out[static_cast<size_t>(x)], 0xDEADBEEFu) << "not asked for: " << x;
                            continue;
                        }
                        // The last column of a part may mix in the pixel just after the part, so
                        // the expected colour comes from the whole row.
                        const ScaleTap& t = across.taps[static_cast<size_t>(x)];
                        ASSERT_EQ(out[static_cast<size_t>(x)],
                                  MixColours(row[static_cast<size_t>(t.first)], row[static_cast<size_t>(t.next)],
                                             t.nextWeight))
                            << x;
                    }
                }
            }
        }
    }
}

} // namespace
