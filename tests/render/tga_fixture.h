// Small TGA images built in code for the reader and texture tests.
#pragma once

#include <cstdint>
#include <vector>

// An image in the accepted layout: header bytes 0..11 as the intro expects them, the given size,
// depth and descriptor, and pixel byte i set to (i * 7 + 1) & 0xFF so every byte is distinct nearby.
inline std::vector<uint8_t> makeTga(int width, int height, int bitsPerPixel, uint8_t descriptor = 0) {
    std::vector<uint8_t> bytes = {0, 0, 2, 0, 0, 0, 0, 24, 0, 0, 0, 0,
                                  uint8_t(width & 0xFF), uint8_t(width >> 8),
                                  uint8_t(height & 0xFF), uint8_t(height >> 8),
                                  uint8_t(bitsPerPixel), descriptor};
    size_t pixelBytes = size_t(width) * height * (bitsPerPixel / 8);
    for (size_t i = 0; i < pixelBytes; i++) bytes.push_back(uint8_t((i * 7 + 1) & 0xFF));
    return bytes;
}
