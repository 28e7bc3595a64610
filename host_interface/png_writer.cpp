// PNG files through libpng's simplified writer, into memory.
#include "host_interface/png_writer.h"

#include <png.h>

std::vector<uint8_t> PngFileBytes(const PngSamples& samples) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(samples.width);
    image.height = static_cast<png_uint_32>(samples.height);
    image.format = samples.alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::vector<uint8_t> bytes(PNG_IMAGE_PNG_SIZE_MAX(image));
    png_alloc_size_t size = bytes.size();
    // size goes in as the buffer's capacity and comes back as the bytes written, hence the resize
    // below. A row stride of 0 means tightly packed rows. Failure yields an empty vector, which
    // WritePicturePng reports.
    const bool ok = png_image_write_to_memory(&image, bytes.data(), &size, 0, samples.bytes, 0, nullptr) != 0;
    png_image_free(&image);
    bytes.resize(ok ? size : 0);
    return bytes;
}
