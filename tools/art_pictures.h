// The intro's built-in pictures, each drawn into a top-row-first image.
#pragma once

#include "art_canvas.h"

// Glyph cell (0..97) for a character of the text font; 35, an empty cell, for anything without one.
int glyph_cell(char32_t c);

// The 256 x 256 font sheet: 18 cells per row at an 11-texel pitch, glyphs in each cell's top-left
// 10 x 10 texels on a uniform (60, 60, 60), and a white patch at the bottom-left corner.
Image draw_font();

// The 256 x 256 dark violet surface of the page.
Image draw_back();

// The 512 x 512 backdrop: greetings in glowing red lettering on black.
Image draw_logo();

// The 64 x 64 page pictures on black (they are added to the page): fir tree, year, presents.
Image draw_tree();
Image draw_year();
Image draw_presents();

// The 32 x 32 window icon; `opaque` receives the icon's shape (coverage 1 where it is shown).
Image draw_icon(Mask& opaque);
