// The program's one PNG writer: pictures of the screen (--shot, the window's
// screenshots) and the icon, encoded by one encoder and written through the
// safe file layer. The encoder is libpng's where the build has it and the
// stored one (png_stored.h) in the browser's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Rows of width x height samples: R, G, B bytes, and A after them when alpha.
struct PngSamples {
    const uint8_t* bytes = nullptr;
    int width = 0;
    int height = 0;
    bool alpha = false;
};

// The PNG file of the samples (no time stamp: the same picture gives the
// same bytes).
std::vector<uint8_t> PngFileBytes(const PngSamples& samples);

// The PNG file of the 800 x 600 picture from 0x00RRGGBB pixels.
std::vector<uint8_t> PicturePngBytes(const uint32_t* pixels);

// Writes the picture to path, replacing what was there whole; false (with
// the reason in *error) when the file cannot be written.
bool WritePicturePng(const std::string& path, const uint32_t* pixels, std::string* error);
