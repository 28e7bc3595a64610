// A PNG file's pixels, decoded, so that pictures are compared as what they
// show and not as the bytes one compression library happened to make; and a
// short account of where two pictures differ.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/file_bytes.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <png.h>
#endif

// Pixel (x, y) is at index y * width + x. Check error first: after a failed decode pixels is
// empty, though width and height may already be set.
struct PngPixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row
    std::string error;            // why the file could not be decoded, or ""
};

#ifdef __EMSCRIPTEN__
// Under Node there is no libpng, but Node's own zlib inflates the image data.
EM_JS(int, inflateWithNode, (const uint8_t* from, int fromSize, uint8_t* into, int intoSize), {
    let inflated;
    try {
        // subarray is a view into the heap, so the compressed bytes are not copied before zlib
        // reads them. Corrupt data makes inflateSync throw.
        inflated = require('zlib').inflateSync(HEAPU8.subarray(from, from + fromSize));
    } catch (e) {
        return -1;
    }
    if (inflated.length > intoSize) return -1;
    HEAPU8.set(inflated, into);
    return inflated.length;
});

namespace png_pixels_detail {

// PNG stores numbers high byte first: 00 00 01 40 gives 320. Each char goes through uint8_t so
// that a byte above 0x7f is not sign-extended. The caller makes sure that at + 3 is inside bytes.
inline uint32_t big32(std::string_view bytes, size_t at) {
    return (uint32_t{static_cast<uint8_t>(bytes[at])} << 24) | (uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16) |
           (uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8) | uint32_t{static_cast<uint8_t>(bytes[at + 3])};
}

// Picks whichever of left, above and upper left is nearest to a + b - c. Ties go to a, then b, an
// order the format fixes. For a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2
// and 6, and b is returned.
inline uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

} // namespace png_pixels_detail

// 8-bit RGB without interlacing, the only kind the game writes.
inline PngPixels decodePng(std::string_view bytes) {
    using namespace png_pixels_detail;
    PngPixels out;
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0, {}, "not a PNG file"};
    std::string idat;
    bool header = false;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence 12 bytes
    // besides the data.
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = big32(bytes, at);
        // The loop condition keeps this subtraction from going below zero, while adding length to
        // at could wrap where size_t has 32 bits.
        if (length > bytes.size() - at - 12) return {0, 0, {}, "a chunk runs past the end"};
        const std::string_view type = bytes.substr(at + 4, 4);
        if (type == "IHDR" && length >= 13) {
            out.width = static_cast<int>(big32(bytes, at + 8));
            out.height = static_cast<int>(big32(bytes, at + 12));
            // Bit depth, colour type and interlace method, at offsets 8, 9 and 12 of the header
            // data.
            if (bytes[at + 16] != 8 || bytes[at + 17] != 2 || bytes[at + 20] != 0)
                return {0, 0, {}, "not 8-bit RGB without interlacing"};
            header = true;
        } else if (type == "IDAT") {
            // The image data may be split over several chunks but is one zlib stream, so it is
            // joined before inflating.
            idat.append(bytes, at + 8, length);
        }
        at += 12 + length;
    }
    // A size too big for int has turned negative and is refused here. The limit of 16384 each way
    // also keeps the row buffer at 805,322,752 bytes at most, which fits the int passed to the
    // inflater.
    if (!header || out.width <= 0 || out.height <= 0 || out.width > 1 << 14 || out.height > 1 << 14)
        return {0, 0, {}, "no usable IHDR chunk"};
    const size_t stride = static_cast<size_t>(out.width) * 3;
    // Each row has one filter byte ahead of its pixels: a width of 320 takes 961 bytes.
    std::vector<uint8_t> rows(static_cast<size_t>(out.height) * (stride + 1));
    const int inflated = inflateWithNode(reinterpret_cast<const uint8_t*>(idat.data()), static_cast<int>(idat.size()),
                                         rows.data(), static_cast<int>(rows.size()));
    // Catches the -1 of a failed inflate as well as too few bytes, so the loop below reads only
    // filled rows.
    if (inflated != static_cast<int>(rows.size())) return {0, 0, {}, "the image data does not inflate to its rows"};
    // The format treats the row above the first one as all zeros.
    std::vector<uint8_t> previous(stride, 0), row(stride);
    out.pixels.reserve(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    for (int y = 0; y < out.height; ++y) {
        const uint8_t* line = rows.data() + static_cast<size_t>(y) * (stride + 1);
        const uint8_t filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // Neighbours of the same colour channel, three bytes apart: left, above and upper
            // left. They are decoded values, not the filtered ones, and count as 0 beyond the left
            // edge.
            const uint8_t a = i >= 3 ? row[i - 3] : 0, b = previous[i], c = i >= 3 ? previous[i - 3] : 0;
            uint8_t predicted = 0;
            switch (filter) {
            case 0: break;
            case 1: predicted = a; break;
            case 2: predicted = b; break;
            // The sum is an int, so 200 and 100 average to 150 without wrapping first.
            case 3: predicted = static_cast<uint8_t>((a + b) / 2); break;
            case 4: predicted = paeth(a, b, c); break;
            default: return {0, 0, {}, "an unknown row filter"};
            }
            // The cast keeps the sum modulo 256, as the filters require: 250 + 10 gives 4.
            row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
        }
        for (size_t x = 0; x < stride; x += 3)
            out.pixels.push_back((uint32_t{row[x]} << 16) | (uint32_t{row[x + 1]} << 8) | row[x + 2]);
        // The decoded row becomes the one above. What is now in row is stale, but each byte is
        // overwritten before the next pixel looks back at it.
        previous.swap(row);
    }
    return out;
}
#else
inline PngPixels decodePng(std::string_view bytes) {
    PngPixels out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) == 0) return {0, 0, {}, image.message};
    // Set before PNG_IMAGE_SIZE, which computes the buffer from it. libpng converts other colour
    // layouts to these three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    const bool read = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    if (!read) out.error = image.message;
    png_image_free(&image);
    if (!read) return out;
    out.pixels.resize(rgb.size() / 3);
    for (size_t i = 0; i < out.pixels.size(); ++i)
        out.pixels[i] = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
    return out;
}
#endif

// The pixels of the PNG file at path.
inline PngPixels readPng(const std::filesystem::path& path) {
    PngPixels picture = decodePng(readBytes(path));
    // The path goes in front so that a failed test names the file.
    if (!picture.error.empty()) picture.error = path.string() + ": " + picture.error;
    return picture;
}

// "" when both show the same picture; otherwise how many pixels differ, the
// first few of them, and the box around them all.
inline std::string pixelDifference(const PngPixels& made, const PngPixels& expected) {
    // A picture that failed to decode never counts as equal, even when both failed.
    if (!made.error.empty()) return "made picture: " + made.error;
    if (!expected.error.empty()) return "expected picture: " + expected.error;
    std::ostringstream text;
    if (made.width != expected.width || made.height != expected.height) {
        text << made.width << "x" << made.height << " instead of " << expected.width << "x" << expected.height;
        return text.str();
    }
    constexpr int shown = 5;
    size_t differing = 0;
    // The box starts inside out, so the first differing pixel sets all four sides. Differences at
    // (3, 7) and (10, 2) give (3, 2) to (10, 7).
    int left = made.width, top = made.height, right = -1, bottom = -1;
    for (int y = 0; y < made.height; ++y) {
        for (int x = 0; x < made.width; ++x) {
            const size_t i = static_cast<size_t>(y) * static_cast<size_t>(made.width) + static_cast<size_t>(x);
            if (made.pixels[i] == expected.pixels[i]) continue;
            // Only the listing stops after five; the count and the box go on over the whole
            // picture.
            if (differing < shown) {
                char line[64];
                std::snprintf(line, sizeof line, "\n  (%d, %d): %06x instead of %06x", x, y,
                              static_cast<unsigned>(made.pixels[i]), static_cast<unsigned>(expected.pixels[i]));
                text << line;
            }
            ++differing;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (differing == 0) return "";
    // The totals are known only after the loop, so they are written separately and put ahead of
    // the listed pixels.
    std::ostringstream summary;
    summary << differing << " of " << made.pixels.size() << " pixels differ, within (" << left << ", " << top
            << ") to (" << right << ", " << bottom << ")" << text.str();
    return summary.str();
}
