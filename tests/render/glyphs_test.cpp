// Which font cell a byte of text shows, and where that cell lies in the font image.
#include <gtest/gtest.h>

#include "render/glyphs.h"

namespace {

struct GlyphCase {
    unsigned char byte;
    int glyph;
};

// Upper case, space, the listed punctuation, 0x7F, newline and 0xC0..0xDF all map to blank. Lower
// case maps to 72..97 (for example, 'z' is 72 + 25), digits to 54..63, and 0xE0..0xFF to 0..31.
const GlyphCase CASES[] = {
    {'A', GLYPH_BLANK}, {'Z', GLYPH_BLANK}, {' ', GLYPH_BLANK}, {0, GLYPH_BLANK}, {'"', GLYPH_BLANK},
    {'#', GLYPH_BLANK}, {'=', GLYPH_BLANK}, {'}', GLYPH_BLANK}, {0xC0, GLYPH_BLANK}, {0xDF, GLYPH_BLANK},
    {0xB8, GLYPH_BLANK}, {0x7F, GLYPH_BLANK}, {0x0A, GLYPH_BLANK},
    {'a', 72}, {'z', 97}, {'0', 54}, {'9', 63}, {0xE0, 0}, {0xEF, 15}, {0xFF, 31},
    {'-', 36}, {'+', 37}, {'\\', 38}, {'/', 39}, {'>', 40}, {'<', 41}, {';', 42}, {'\'', 43},
    {',', 44}, {'.', 45}, {':', 46}, {'%', 47}, {'(', 48}, {')', 49}, {'_', 50}, {'{', 51},
    {'?', 52}, {'!', 53}, {'~', GLYPH_PATCH},
};

TEST(Glyphs, EveryByteMapsToItsCell) {
    for (const GlyphCase& c : CASES) EXPECT_EQ(glyphIndex(c.byte), c.glyph) << "byte " << int(c.byte);
}

TEST(Glyphs, EveryByteHasACellOrThePatch) {
    for (int b = 0; b < 256; b++) {
        int g = glyphIndex(static_cast<unsigned char>(b));
        // Cells 32..34 and 64..71 are never produced, so every byte must give a cell in 0..97
        // outside those gaps, or the patch.
        EXPECT_TRUE(g == GLYPH_PATCH || (g >= 0 && g <= 97 && !(g >= 32 && g < 35) && !(g >= 64 && g <= 71)))
            << "byte " << b << " gives cell " << g;
    }
}

TEST(Glyphs, CellsAre10TexelsOnAn11TexelGridFromTheTopLeft) {
    // The expected values follow cell c at column c % 18 and row c / 18. They give u0 = column *
    // 11 / 256, u1 = u0 + 10 / 256, vTop = 1 - row * 11 / 256 and vBottom = 1 - (row * 11 + 10) /
    // 256. For '9', cell 63 is column 9 and row 3, so u0 = 99 / 256 and vBottom = 1 - 43 / 256.
    GlyphCoords a = glyphCoords('a');   // cell 72: column 0, row 4
    EXPECT_EQ(a.u0, 0.0f);
    EXPECT_EQ(a.u1, 10.0f / 256);
    EXPECT_EQ(a.vTop, 1.0f - 44.0f / 256);
    EXPECT_EQ(a.vBottom, 1.0f - 54.0f / 256);
    GlyphCoords ya = glyphCoords(0xFF);  // cell 31: column 13, row 1
    EXPECT_EQ(ya.u0, 143.0f / 256);
    EXPECT_EQ(ya.vTop, 1.0f - 11.0f / 256);
    GlyphCoords blank = glyphCoords('A');  // cell 35: column 17, row 1
    EXPECT_EQ(blank.u0, 187.0f / 256);
    EXPECT_EQ(blank.u1, 197.0f / 256);
    GlyphCoords nine = glyphCoords('9');   // cell 63: column 9, row 3
    EXPECT_EQ(nine.u0, 99.0f / 256);
    EXPECT_EQ(nine.vBottom, 1.0f - 43.0f / 256);
}

TEST(Glyphs, TildeSamplesTheWhitePatchNearTheBottomLeft) {
    GlyphCoords t = glyphCoords('~');
    // 1/256 to 1/128 spans texels 1..2 from the left and the bottom, inside a 4 x 4 patch at the
    // bottom-left.
    EXPECT_EQ(t.u0, 1.0f / 256);
    EXPECT_EQ(t.u1, 1.0f / 128);
    EXPECT_EQ(t.vBottom, 1.0f / 256);
    EXPECT_EQ(t.vTop, 1.0f / 128);
}

}  // namespace
