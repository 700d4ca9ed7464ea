// PNG files of screenshots, written with libpng.
#pragma once

#include <cstdint>

// Writes an 8-bit RGB image of width x height pixels, rows top first, to `path`.
// False (and no file left half-written on purpose) when the file cannot be made or written.
bool write_png_rgb(const char* path, int width, int height, const uint8_t* rows);
