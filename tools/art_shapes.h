// Shapes shared by the pictures: lettering from the font table, snowflakes, stars, sky.
#pragma once

#include <cstdint>
#include <string>

#include "art_canvas.h"

// Integer hash of x scaled to 0..1 (24 bits), for scattering things the same way on every machine.
float hash01(uint32_t x);

// Adds letters from the font table, each lit texel a disc (radius > 0) or a pitch-sized cell;
// the text is centred on cx, top is its first glyph row, rows are pitch_y apart (0: pitch).
void mask_text(Mask& m, const std::u32string& text, float cx, float top, float pitch, float radius,
               float pitch_y = 0.0f);

// Adds a six-armed snowflake (arms with two pairs of twigs) of the given radius and line width.
void mask_snowflake(Mask& m, float cx, float cy, float radius, float thickness);

// Adds a five-pointed star, point up, with the given outer and inner radius.
void mask_star(Mask& m, float cx, float cy, float outer, float inner);

// Adds count small stars of varying brightness scattered over the image (same for the same seed).
void add_starry_sky(Image& img, int count, uint32_t seed, float brightness);

// Blackens the outermost texels; a picture repeated under linear filtering then adds no stray
// light from one edge at the opposite one.
void clear_rim(Image& img);
