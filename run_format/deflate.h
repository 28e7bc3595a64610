// Raw deflate (no header, no checksum: as the browser's
// CompressionStream('deflate-raw')), a service of the host: the desktop's
// build packs with zlib, the browser's with the page's own streams.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class InflateResult { unpacked, damaged, tooLarge, notInThisBuild };

// Packs bytes into packed; false when this build cannot pack.
bool Deflate(std::string_view bytes, std::string& packed);

// Unpacks packed into bytes, never more than limit bytes of it: damaged when
// packed is not whole raw deflate data (or has bytes after its end),
// tooLarge as soon as it would unpack to more than limit.
InflateResult Inflate(std::string_view packed, size_t limit, std::string& bytes);
