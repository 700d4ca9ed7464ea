// The six built-in TGA images as OpenGL textures.
#pragma once

#include <cstdint>

#include "platform/gl.h"

struct Texture {
    uint8_t* pixels;        // width * height * bitsPerPixel / 8 bytes, red and blue swapped,
                            // rows in stored order; owned, kept for the life of the process
    uint32_t bitsPerPixel;  // 24 or 32
    uint32_t width;         // texels, 1..65535
    uint32_t height;        // texels, 1..65535
    GLuint name;            // GL texture name from glGenTextures; 0 until uploaded
};

constexpr int TEXTURE_COUNT = 6;
constexpr int TEXTURE_BACK = 0;      // "DATA_BACK": surface of the page
constexpr int TEXTURE_FONT = 1;      // "DATA_FONT": glyphs, also wrapped on the stars
constexpr int TEXTURE_LOGO = 2;      // "DATA_LOGO": backdrop
constexpr int TEXTURE_PAGE_0 = 3;    // "DATA_1": picture of page 0
constexpr int TEXTURE_PAGE_1 = 4;    // "DATA_3": picture of page 1
constexpr int TEXTURE_PAGE_4 = 5;    // "DATA_2": picture of page 4

// Slots in load order: "DATA_BACK", "DATA_FONT", "DATA_LOGO", "DATA_1", "DATA_3", "DATA_2".
extern Texture textures[TEXTURE_COUNT];

// Reads the "TGA" resource of that name and uploads it as a linear-filtered GL texture into the
// record; needs a current GL context. False, with no texture name generated, when the resource is
// missing, shorter than its header says, or not a 24/32-bit uncompressed image.
bool loadTexture(Texture& texture, const char* resourceName);

// Loads the six slots in order and stops at the first failure (later slots untouched); true only
// when all six loaded.
bool loadTextures();
