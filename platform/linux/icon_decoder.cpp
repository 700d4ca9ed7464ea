// .ico reader: directory, first entry, BITMAPINFOHEADER, bottom-up colour rows and the AND mask.
#include "platform/linux/icon_decoder.h"

namespace {

uint32_t read16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
uint32_t read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

SDL_Surface* decode_icon(const uint8_t* data, size_t size) {
    // The 6-byte directory header plus one 16-byte entry are the least that must be present before
    // anything is read.
    if (data == nullptr || size < 6 + 16) return nullptr;
    // The reserved word must be 0, the type 1 and the image count at least one; only the first
    // entry is used.
    if (read16(data) != 0 || read16(data + 2) != 1 || read16(data + 4) == 0) return nullptr;
    const uint8_t* entry = data + 6;
    uint32_t bytes = read32(entry + 8);
    uint32_t offset = read32(entry + 12);
    // Comparing bytes with the room left after offset keeps offset + bytes from overflowing.
    if (offset > size || bytes > size - offset || bytes < 40) return nullptr;
    const uint8_t* bmp = data + offset;
    if (read32(bmp) != 40) return nullptr;  // BITMAPINFOHEADER only (a PNG entry is refused)
    int32_t width = static_cast<int32_t>(read32(bmp + 4));
    int32_t doubledHeight = static_cast<int32_t>(read32(bmp + 8));
    uint32_t bits = read16(bmp + 14);
    uint32_t compression = read32(bmp + 16);
    // The header height counts colour rows and mask rows together, so it must be even and at most
    // twice the 256-pixel limit.
    if (width <= 0 || width > 256 || doubledHeight <= 0 || doubledHeight > 512 || doubledHeight % 2 != 0) return nullptr;
    if ((bits != 24 && bits != 32) || compression != 0) return nullptr;
    int32_t height = doubledHeight / 2;
    // Rows are padded to 4 bytes: at width 5, a 24-bit row is 15 bytes rounded up to 16, and the
    // 1-bit mask row is 4.
    size_t colourRow = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
    size_t needed = 40 + colourRow * static_cast<size_t>(height) + maskRow * static_cast<size_t>(height);
    if (needed > bytes) return nullptr;
    const uint8_t* colours = bmp + 40;
    const uint8_t* mask = colours + colourRow * static_cast<size_t>(height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return nullptr;
    for (int32_t y = 0; y < height; y++) {
        // Rows are stored bottom-up.
        const uint8_t* src = colours + colourRow * static_cast<size_t>(height - 1 - y);
        const uint8_t* maskSrc = mask + maskRow * static_cast<size_t>(height - 1 - y);
        uint8_t* dst = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * static_cast<size_t>(surface->pitch);
        for (int32_t x = 0; x < width; x++) {
            const uint8_t* px = src + static_cast<size_t>(x) * (bits / 8);
            // Mask bits run from the high bit of each byte, and a set bit makes the pixel fully
            // transparent.
            bool transparent = (maskSrc[x / 8] >> (7 - x % 8)) & 1;
            // Pixels are stored as BGR or BGRA and written out as RGBA.
            dst[x * 4 + 0] = px[2];
            dst[x * 4 + 1] = px[1];
            dst[x * 4 + 2] = px[0];
            dst[x * 4 + 3] = transparent ? 0 : (bits == 32 ? px[3] : 255);
        }
    }
    return surface;
}
