// The TGA layout the intro accepts, read from bytes in memory (no GL).
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/texture.h"

constexpr size_t TGA_HEADER_SIZE = 18;

// Checks the 18-byte header of `bytes` (size bytes long) and fills pixels, bitsPerPixel, width and
// height of the record, turning blue-green-red(-alpha) into red-green-blue(-alpha) in stored row
// order. Width and height are written as soon as they are read. False, with no buffer allocated
// and pixels left as they were, for a header other than the accepted one, a zero width or height,
// a depth other than 24 or 32, pixel data shorter than the header says, or a failed allocation.
bool readTga(const uint8_t* bytes, size_t size, Texture& texture);
