// Animated GIF files, frame by frame. The clip hands over each frame's
// indices, its colour table and its delay; an encoder writes them. The
// desktop's build writes them with giflib; a build without an encoder says
// so when a clip is asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "files/file_operations.h"
#include "kit/scan_out.h"
#include "program/clip_frames.h"

// One frame: the rectangle it covers, its indices row by row (place.w a row)
// into its own colour table (2, 4, ... or 256 entries of 0x00RRGGBB), the
// index that leaves a pixel as the frame before showed it, if any, and how
// long it is shown. The table's size sets the LZW code size, as GIF does.
struct GifFrame {
    ClipRect place;
    const uint8_t* indices = nullptr;
    std::span<const uint32_t> colours;
    std::optional<uint8_t> unchanged;
    int delayHundredths = 0;
};

class GifEncoder {
public:
    virtual ~GifEncoder() = default;
    // Frames in their order, each drawn over the one before; the file has
    // no colour table but the frames' own. False with the reason in error
    // when the file cannot take it.
    virtual bool Add(const GifFrame& frame, std::string& error) = 0;
    // Ends the file; false with the reason when it could not be written whole.
    virtual bool Finish(std::string& error) = 0;
};

// Whether this build can write GIF files at all.
bool GifEncoderBuiltIn();

// A GIF file of 800 x 600 at path, made anew beside it and put in its place
// by Finish; until then (and for ever, when a write fails or the encoder goes
// unfinished) whatever was at path stays as it was. nullptr with the reason
// in error when it cannot be made (a folder, a pipe, a folder not to be
// written). Its writes go through operations.
std::unique_ptr<GifEncoder> CreateGifFile(const std::string& path, std::string& error,
                                          const FileOperations& operations = {});
