/*
 * Maps a text byte to a cell of the font image and turns that cell into texture coordinates;
 * drawText calls glyphCoords once per mesh cell every frame.
 */
#include "render/glyphs.h"

#include <cstring>

namespace {

// Punctuation with a glyph, in cell order from 36.
const char PUNCTUATION[] = "-+\\/><;',.:%()_{?!";

}  // namespace

int glyphIndex(unsigned char byte) {
    if (byte >= 0xE0) return byte - 0xE0;
    if (byte >= '0' && byte <= '9') return byte + 6;
    if (byte >= 'a' && byte <= 'z') return byte - 25;
    if (byte == '~') return GLYPH_PATCH;
    // The zero byte is kept out because strchr would find the terminator and return cell 54, which
    // is the cell of the digit 0.
    if (byte != 0) {
        const char* found = std::strchr(PUNCTUATION, static_cast<char>(byte));
        if (found != nullptr) return 36 + static_cast<int>(found - PUNCTUATION);
    }
    return GLYPH_BLANK;
}

GlyphCoords glyphCoords(unsigned char byte) {
    int g = glyphIndex(byte);
    if (g == GLYPH_PATCH) return {1.0f / 256.0f, 1.0f / 128.0f, 1.0f / 256.0f, 1.0f / 128.0f};
    // Example: 'a' is cell 72, so column 0 and row 4, giving u0 0, u1 0.0390625, vTop 1 - 4 *
    // 11/256 = 0.828125 and vBottom 0.7890625.
    int column = g % 18;
    int row = g / 18;
    GlyphCoords c;
    c.u0 = static_cast<float>(column) * 0.04296875f;   // 11 / 256
    c.u1 = c.u0 + 0.0390625f;                          // 10 / 256
    c.vTop = 1.0f - static_cast<float>(row) * 0.04296875f;
    c.vBottom = c.vTop - 0.0390625f;
    return c;
}
