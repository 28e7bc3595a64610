// A PNG file made without a compression library: RGB rows with no filter,
// in stored (uncompressed) deflate blocks. Any PNG reader reads it.
#pragma once

#include <cstdint>
#include <vector>

// The file's bytes for width x height pixels of 0x00RRGGBB.
std::vector<uint8_t> StoredPng(const uint32_t* pixels, int width, int height);
