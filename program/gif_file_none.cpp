// A build without a GIF encoder (the browser's, which has no giflib): a clip
// is refused with the reason.
#include "program/gif_file.h"

bool GifEncoderBuiltIn() { return false; }

std::unique_ptr<GifEncoder> CreateGifFile(const std::string&, std::string& error, const FileOperations&) {
    error = "this build of the program writes no GIF files";
    return nullptr;
}
