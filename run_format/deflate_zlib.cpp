// Raw deflate by zlib (window bits -15: no zlib header).
#include <zlib.h>

#include <array>
#include <limits>

#include "run_format/deflate.h"

bool Deflate(std::string_view bytes, std::string& packed) {
    z_stream stream{};
    if (bytes.size() > std::numeric_limits<uInt>::max()) return false; // zlib counts its input in uInt
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
    packed.clear();
    // zlib's API takes a non-const pointer but never writes through it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data())); // NOLINT
    stream.avail_in = static_cast<uInt>(bytes.size());
    std::array<char, 16384> out{};
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        result = deflate(&stream, Z_FINISH);
        packed.append(out.data(), out.size() - stream.avail_out);
    }
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

InflateResult Inflate(std::string_view packed, size_t limit, std::string& bytes) {
    z_stream stream{};
    if (packed.size() > std::numeric_limits<uInt>::max()) return InflateResult::tooLarge;
    if (inflateInit2(&stream, -15) != Z_OK) return InflateResult::damaged;
    bytes.clear();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data())); // NOLINT
    stream.avail_in = static_cast<uInt>(packed.size());
    std::array<char, 16384> out{};
    InflateResult answer = InflateResult::damaged;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&stream, Z_NO_FLUSH);
        const size_t got = out.size() - stream.avail_out;
        if (bytes.size() + got > limit) {
            answer = InflateResult::tooLarge;
            break;
        }
        bytes.append(out.data(), got);
        if (result == Z_STREAM_END) {
            if (stream.avail_in == 0) answer = InflateResult::unpacked;
            break;
        }
        // Out of input before the end, or data that is no deflate stream.
        if (result != Z_OK && result != Z_BUF_ERROR) break;
        if (result == Z_BUF_ERROR || (stream.avail_in == 0 && stream.avail_out != 0)) break;
    }
    inflateEnd(&stream);
    if (answer != InflateResult::unpacked) bytes.clear();
    return answer;
}
