// Pictures as PNG files: 800 x 600 RGB from 0x00RRGGBB pixels.
#pragma once

#include <cstdint>
#include <string>

// Writes the picture; false (with errno-style reason in *error) when the file cannot be written.
bool WritePicturePng(const std::string& path, const uint32_t* pixels, std::string* error);
