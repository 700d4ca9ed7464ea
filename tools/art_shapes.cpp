/*
 * Builds the shapes that the pictures share, drawing each into a coverage mask or straight into an
 * image. `mask_text` reads one 10-bit row pattern per glyph row from ART_GLYPHS, using the cell
 * that `glyph_cell` chooses. `mask_snowflake` and `mask_star` turn their outlines into polygons
 * for `mask_polygon`. `add_starry_sky` places its stars with `hash01`, so the same seed always
 * scatters them the same way.
 */
#include "art_shapes.h"

#include <vector>

#include "art_glyphs.h"
#include "art_pictures.h"

namespace {

// Small integer hash for scattering stars and flakes the same way on every machine.
uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

// Keeps the low 24 bits and divides by 2^24. A float holds every such value exactly, so the result
// lies in [0, 1) and never rounds up to 1.
float hash01(uint32_t x) { return static_cast<float>(hash32(x) & 0xFFFFFF) / 16777216.0f; }

void mask_text(Mask& m, const std::u32string& text, float cx, float top, float pitch, float radius,
               float pitch_y) {
    if (pitch_y <= 0.0f) pitch_y = pitch;
    const int advance = 8;  // glyph ink spans columns 1..7 of its cell
    // The last glyph starts (n-1)*8 columns in, and its ink spans 7 columns. For "20" at pitch 3
    // this gives (8+7)*3 = 45.
    float width = static_cast<float>((text.size() - 1) * advance + 7) * pitch;
    // The extra -pitch skips each cell's blank column 0. With cx 32, the ink runs from 9.5 to
    // 54.5, centred on 32.
    float left = cx - width / 2.0f - pitch;
    for (size_t i = 0; i < text.size(); i++) {
        int g = glyph_cell(text[i]);
        for (int row = 0; row < 10; row++) {
            for (int col = 0; col < 10; col++) {
                // Column 0 is bit 9, so each row's low 10 bits are read most significant first.
                if (((ART_GLYPHS[g][row] >> (9 - col)) & 1) == 0) continue;
                float x = left + (static_cast<float>(i * advance + col)) * pitch;
                float y = top + static_cast<float>(row) * pitch_y;
                if (radius > 0.0f) mask_disc(m, x + pitch / 2.0f, y + pitch_y / 2.0f, radius);
                else mask_rect(m, x, y, x + pitch, y + pitch_y);
            }
        }
    }
}

void mask_snowflake(Mask& m, float cx, float cy, float radius, float thickness) {
    static const Pt DIRS[6] = {{1.0f, 0.0f},          {0.5f, 0.8660254f},   {-0.5f, 0.8660254f},
                               {-1.0f, 0.0f},         {-0.5f, -0.8660254f}, {0.5f, -0.8660254f}};
    auto bar = [&](Pt from, Pt dir, float len) {
        float hw = thickness / 2.0f;
        // n is the arm's normal scaled to half the thickness, so the four corners make a rectangle
        // `thickness` wide.
        Pt n{-dir.y * hw, dir.x * hw};
        Pt to{from.x + dir.x * len, from.y + dir.y * len};
        mask_polygon(m, {{from.x + n.x, from.y + n.y}, {to.x + n.x, to.y + n.y}, {to.x - n.x, to.y - n.y},
                         {from.x - n.x, from.y - n.y}});
    };
    for (int i = 0; i < 6; i++) {
        Pt d = DIRS[i];
        bar({cx, cy}, d, radius);
        for (float at : {0.45f, 0.7f}) {
            Pt base{cx + d.x * radius * at, cy + d.y * radius * at};
            float twig = radius * (at < 0.5f ? 0.32f : 0.22f);
            // Index i+5 mod 6 is the arm before i, so the two twigs lean 60 degrees to either side
            // of the arm.
            bar(base, DIRS[(i + 1) % 6], twig);
            bar(base, DIRS[(i + 5) % 6], twig);
        }
    }
    // The disc fills the hub where the six bar ends meet.
    mask_disc(m, cx, cy, thickness * 1.2f);
}

void mask_star(Mask& m, float cx, float cy, float outer, float inner) {
    static const Pt DIRS[10] = {{0.0f, -1.0f},        {0.587785f, -0.809017f}, {0.951057f, -0.309017f},
                                {0.951057f, 0.309017f}, {0.587785f, 0.809017f},  {0.0f, 1.0f},
                                {-0.587785f, 0.809017f}, {-0.951057f, 0.309017f}, {-0.951057f, -0.309017f},
                                {-0.587785f, -0.809017f}};
    std::vector<Pt> pts;
    for (int k = 0; k < 10; k++) {
        // Points 36 degrees apart alternate between the outer and inner radius. k = 0 points to
        // negative y, which is up in a top-row-first image.
        float r = (k % 2 == 0) ? outer : inner;
        pts.push_back({cx + DIRS[k].x * r, cy + DIRS[k].y * r});
    }
    mask_polygon(m, pts);
}

void add_starry_sky(Image& img, int count, uint32_t seed, float brightness) {
    for (int i = 0; i < count; i++) {
        // Each star uses four hash inputs, k to k+3, so a stride of 4 keeps stars from sharing
        // any.
        uint32_t k = seed * 7919u + static_cast<uint32_t>(i) * 4u;
        float x = hash01(k) * img.w, y = hash01(k + 1) * img.h;
        float b = 0.35f + 0.65f * hash01(k + 2);
        float tint = hash01(k + 3);
        Mask dot = make_mask(img.w, img.h);
        mask_disc(dot, x, y, 0.6f + 0.5f * b);
        // A tint of 0 gives (200, 210, 255) and a tint of 1 gives (255, 240, 255).
        Rgb c{200.0f + 55.0f * tint, 210.0f + 30.0f * tint, 255.0f};
        add_light(img, dot, c, brightness * b);
    }
}

void clear_rim(Image& img) {
    for (int y = 0; y < img.h; y++) {
        for (int x = 0; x < img.w; x++) {
            // Only row 0, the last row, column 0 and the last column get past this test.
            if (x > 0 && y > 0 && x < img.w - 1 && y < img.h - 1) continue;
            float* p = &img.px[(static_cast<size_t>(y) * img.w + x) * 3];
            p[0] = p[1] = p[2] = 0.0f;
        }
    }
}

