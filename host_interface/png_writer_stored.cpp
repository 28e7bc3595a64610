// PNG files without libpng, for builds that have none (the browser's).
#include "host_interface/png_writer.h"

#include "host_interface/png_stored.h"

std::vector<uint8_t> PngFileBytes(const PngSamples& samples) {
    return StoredPng(samples.bytes, samples.width, samples.height, samples.alpha ? 4 : 3);
}
