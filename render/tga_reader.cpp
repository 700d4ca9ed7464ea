#include "render/tga_reader.h"

#include <cstring>
#include <new>

namespace {

// Bytes 0..11 of every accepted image: no ID, no colour map, uncompressed true colour, colour-map
// entry size 24 (deliberate: the built-in images carry 24 there although they have no map), origin 0.
const uint8_t ACCEPTED_HEADER[12] = {0, 0, 2, 0, 0, 0, 0, 24, 0, 0, 0, 0};

}  // namespace

bool readTga(const uint8_t* bytes, size_t size, Texture& texture) {
    if (bytes == nullptr || size < TGA_HEADER_SIZE) return false;
    if (std::memcmp(bytes, ACCEPTED_HEADER, sizeof ACCEPTED_HEADER) != 0) return false;

    texture.width = bytes[12] + 256u * bytes[13];
    texture.height = bytes[14] + 256u * bytes[15];
    if (texture.width == 0 || texture.height == 0) return false;

    uint32_t bitsPerPixel = bytes[16];
    if (bitsPerPixel != 24 && bitsPerPixel != 32) return false;
    texture.bitsPerPixel = bitsPerPixel;
    size_t bytesPerPixel = bitsPerPixel / 8;

    // Byte 17 (descriptor, with the origin bit) is not looked at: rows stay in stored order.
    size_t pixelBytes = size_t(texture.width) * texture.height * bytesPerPixel;
    if (size - TGA_HEADER_SIZE < pixelBytes) return false;

    uint8_t* pixels = new (std::nothrow) uint8_t[pixelBytes];
    if (pixels == nullptr) return false;
    std::memcpy(pixels, bytes + TGA_HEADER_SIZE, pixelBytes);
    for (size_t i = 0; i < pixelBytes; i += bytesPerPixel) {
        uint8_t blue = pixels[i];
        pixels[i] = pixels[i + 2];
        pixels[i + 2] = blue;
    }
    delete[] texture.pixels;
    texture.pixels = pixels;
    return true;
}
