/*
 * Builds a whole PNG file in memory with its pixel data stored, not compressed. Packed pixels are
 * first split into RGB bytes; each row then gets a filter byte, and the rows together are wrapped
 * in a zlib stream. That stream goes out as a single IDAT chunk between IHDR and IEND. Both
 * checksums are worked out here, a CRC-32 for each chunk and an Adler-32 over the unwrapped rows.
 */
#include "host_interface/png_stored.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace {

// The CRC of each byte value, so that chunk takes one lookup per byte instead of eight shifts.
const std::array<uint32_t, 256> crcTable = [] {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

// Highest byte first, the order PNG and the Adler-32 need; the stored block lengths below go
// lowest byte first.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void chunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the CRC must not cover it.
    const size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = 0xffffffffu;
    for (size_t i = start; i < out.size(); ++i) crc = crcTable[(crc ^ out[i]) & 0xff] ^ (crc >> 8);
    put32(out, crc ^ 0xffffffffu);
}

} // namespace

std::vector<uint8_t> RgbSamplesOf(const uint32_t* pixels, size_t count) {
    std::vector<uint8_t> rgb(count * 3);
    for (size_t i = 0; i < count; ++i) {
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    return rgb;
}

std::vector<uint8_t> StoredPng(const uint32_t* pixels, int width, int height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The temporary vector lives until the call returns, so its data pointer stays valid
    // throughout.
    return StoredPng(RgbSamplesOf(pixels, count).data(), width, height, 3);
}

std::vector<uint8_t> StoredPng(const uint8_t* samples, int width, int height, int channels) {
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(height) * (1 + rowBytes));
    for (int y = 0; y < height; ++y) {
        rows.push_back(0); // no filter
        const uint8_t* row = samples + static_cast<size_t>(y) * rowBytes;
        rows.insert(rows.end(), row, row + rowBytes);
    }
    // The zlib stream: its header, stored blocks of at most 65535 bytes, the Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    constexpr size_t mostPerBlock = 65535;
    size_t at = 0;
    // Runs once even with no rows, since a deflate stream needs a final block. 800 x 600 RGB gives
    // 1440600 bytes: 21 full blocks and a last one of 64365.
    do {
        const size_t n = std::min(mostPerBlock, rows.size() - at);
        const bool last = at + n == rows.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        // The length again with its bits inverted, as the format demands: 65535 is ff ff, then 00
        // 00.
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), rows.begin() + static_cast<std::ptrdiff_t>(at),
                 rows.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < rows.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : rows) {
        // Reducing at every byte keeps both sums below 65521, so each fits its 16-bit half.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, (b << 16) | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    put32(header, static_cast<uint32_t>(width));
    put32(header, static_cast<uint32_t>(height));
    // 8-bit RGB (colour type 2) or RGBA (6), deflate, no filter method, no interlace.
    header.insert(header.end(), {8, static_cast<uint8_t>(channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}
