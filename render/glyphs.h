// Which cell of the font image a text byte shows, and where that cell lies in the texture.
#pragma once

constexpr int GLYPH_BLANK = 35;    // the empty grey cell: space, capitals and every byte without a glyph
constexpr int GLYPH_PATCH = -1;    // "~": the plain white patch near the image's bottom-left corner

// Glyph cell 0..97 for a byte of text (Cyrillic in code page 1251), or GLYPH_PATCH for "~".
int glyphIndex(unsigned char byte);

// Texture coordinates of a glyph quad: corners [k][j], [k][j+1], [k+1][j+1], [k+1][j] take
// (u0, vBottom), (u0, vTop), (u1, vTop), (u1, vBottom).
struct GlyphCoords {
    float u0;        // left edge, 0..1
    float u1;        // right edge
    float vBottom;   // lower edge (t grows toward the image's top row)
    float vTop;      // upper edge
};

// Coordinates for a byte of text: its 10 x 10 cell in the 18-per-row, 11-texel grid counted from
// the image's top-left, or the one-texel white patch for "~".
GlyphCoords glyphCoords(unsigned char byte);
