// The font sheet of the page text, and the glyph lookup shared with the lettering of the other
// pictures (which draws from its own, larger glyphs).
#include "art_glyphs_text.h"
#include "art_pictures.h"

namespace {

const int FONT_SIZE = 256;
const int CELL_PITCH = 11;        // texels from one cell to the next
const int CELLS_PER_ROW = 18;
const int GLYPH_SIZE = 10;        // the glyph occupies the cell's top-left 10 x 10 texels
const Rgb CELL_GREY{60, 60, 60};  // every cell's background; the text adds it to the page
const Rgb GLYPH_TOP{255, 255, 255};
const Rgb GLYPH_BOTTOM{205, 218, 255};  // a cool tint towards the baseline
const int WHITE_PATCH = 4;        // texels of white at the bottom-left corner for "~"

const char PUNCTUATION[] = "-+\\/><;',.:%()_{?!";  // cells 36..53 in this order

}  // namespace

int glyph_cell(char32_t c) {
    if (c >= U'A' && c <= U'Z') return 72 + static_cast<int>(c - U'A');
    if (c >= U'a' && c <= U'z') return 72 + static_cast<int>(c - U'a');
    if (c >= U'0' && c <= U'9') return 54 + static_cast<int>(c - U'0');
    if (c >= 0x410 && c <= 0x42F) return static_cast<int>(c - 0x410);
    if (c >= 0x430 && c <= 0x44F) return static_cast<int>(c - 0x430);
    for (int i = 0; PUNCTUATION[i] != 0; i++) {
        if (c == static_cast<char32_t>(PUNCTUATION[i])) return 36 + i;
    }
    return 35;
}

Image draw_font() {
    Image img = make_image(FONT_SIZE, FONT_SIZE, CELL_GREY);
    for (int g = 0; g < 98; g++) {
        int left = (g % CELLS_PER_ROW) * CELL_PITCH;
        int top = (g / CELLS_PER_ROW) * CELL_PITCH;
        for (int row = 0; row < GLYPH_SIZE; row++) {
            float t = static_cast<float>(row) / (GLYPH_SIZE - 1);
            Rgb c{GLYPH_TOP.r + (GLYPH_BOTTOM.r - GLYPH_TOP.r) * t, GLYPH_TOP.g + (GLYPH_BOTTOM.g - GLYPH_TOP.g) * t,
                  GLYPH_TOP.b + (GLYPH_BOTTOM.b - GLYPH_TOP.b) * t};
            for (int col = 0; col < GLYPH_SIZE; col++) {
                if (((ART_TEXT_GLYPHS[g][row] >> (GLYPH_SIZE - 1 - col)) & 1) == 0) continue;
                float* p = &img.px[(static_cast<size_t>(top + row) * FONT_SIZE + left + col) * 3];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
        }
    }
    // "~" samples texels 1..2 of the bottom rows; a wider patch keeps linear filtering white too.
    for (int y = FONT_SIZE - WHITE_PATCH; y < FONT_SIZE; y++) {
        for (int x = 0; x < WHITE_PATCH; x++) {
            float* p = &img.px[(static_cast<size_t>(y) * FONT_SIZE + x) * 3];
            p[0] = p[1] = p[2] = 255.0f;
        }
    }
    return img;
}
