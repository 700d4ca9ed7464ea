// The page surface and the backdrop behind the page.
#include "art_pictures.h"
#include "art_shapes.h"

namespace {

const Rgb BLACK{0, 0, 0};

float frac(float v) {
    float i = static_cast<float>(static_cast<int>(v));
    if (i > v) i -= 1.0f;
    return v - i;
}

// Glowing lettering: a wide soft halo, a tight glow, then bulbs with a bright core.
void draw_glow_text(Image& img, const std::u32string& text, float cx, float top, float pitch) {
    Mask wide = make_mask(img.w, img.h);
    mask_text(wide, text, cx, top, pitch, pitch * 0.6f);
    Mask tight = wide;
    mask_blur(wide, 7);
    add_light(img, wide, Rgb{255, 20, 10}, 0.9f);
    mask_blur(tight, 2);
    add_light(img, tight, Rgb{255, 50, 20}, 0.9f);
    Mask bulbs = make_mask(img.w, img.h);
    mask_text(bulbs, text, cx, top, pitch, pitch * 0.47f);
    paint_vertical(img, bulbs, Rgb{255, 80, 55}, Rgb{205, 8, 18}, top, top + 9.0f * pitch);
    Mask cores = make_mask(img.w, img.h);
    mask_text(cores, text, cx - pitch * 0.12f, top - pitch * 0.12f, pitch, pitch * 0.17f);
    add_light(img, cores, Rgb{255, 190, 150}, 0.8f);
}

}  // namespace

Image draw_back() {
    const int size = 256;
    Image img = make_image(size, size, BLACK);
    const float cell = 32.0f;  // diamond lattice spacing along the diagonals
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            float u = (x + 0.5f) / cell + (y + 0.5f) / cell;
            float v = (x + 0.5f) / cell - (y + 0.5f) / cell + 64.0f;
            int parity = (static_cast<int>(u) + static_cast<int>(v)) & 1;
            Rgb c = parity ? Rgb{34, 11, 52} : Rgb{25, 7, 40};
            // Thin lighter seams along the diamond edges.
            float du = frac(u), dv = frac(v);
            du = du < 0.5f ? du : 1.0f - du;
            dv = dv < 0.5f ? dv : 1.0f - dv;
            float d = (du < dv ? du : dv) * cell * 0.70710678f;
            float seam = 1.0f - d / 0.9f;
            if (seam > 0.0f) {
                c.r += (52 - c.r) * seam;
                c.g += (22 - c.g) * seam;
                c.b += (78 - c.b) * seam;
            }
            // Darker towards the edges, like a card in lamplight.
            float ex = (x + 0.5f - 128.0f) / 128.0f, ey = (y + 0.5f - 128.0f) / 128.0f;
            float shade = 1.0f - 0.3f * (ex * ex + ey * ey) / 2.0f;
            float* p = &img.px[(static_cast<size_t>(y) * size + x) * 3];
            p[0] = c.r * shade;
            p[1] = c.g * shade;
            p[2] = c.b * shade;
        }
    }
    // A faint sparkle at each diamond centre.
    Mask sparks = make_mask(size, size);
    for (int j = 0; j < 16; j++) {
        for (int i = 0; i < 16; i++) {
            if (((i + j) & 1) != 0) continue;
            float x = i * 16.0f + 8.0f, y = j * 16.0f + 8.0f;
            mask_disc(sparks, x, y, 1.1f);
        }
    }
    add_light(img, sparks, Rgb{80, 45, 110}, 0.6f);
    // A double frame inside the edge.
    Mask frame = make_mask(size, size);
    for (float inset : {5.0f, 9.0f}) {
        float w = inset < 6.0f ? 1.5f : 1.0f;
        mask_rect(frame, inset, inset, size - inset, inset + w);
        mask_rect(frame, inset, size - inset - w, size - inset, size - inset);
        mask_rect(frame, inset, inset, inset + w, size - inset);
        mask_rect(frame, size - inset - w, inset, size - inset, size - inset);
    }
    paint(img, frame, Rgb{78, 40, 112});
    return img;
}

Image draw_logo() {
    const int size = 512;
    Image img = make_image(size, size, BLACK);
    // A faint red snowflake fills the centre: it shows while a page grows or falls and stays
    // hidden behind the resting page.
    Mask big = make_mask(size, size);
    mask_snowflake(big, 256, 256, 150, 7);
    Mask bigGlow = big;
    mask_blur(bigGlow, 6);
    add_light(img, bigGlow, Rgb{150, 10, 30}, 0.35f);
    add_light(img, big, Rgb{90, 8, 24}, 0.5f);
    add_starry_sky(img, 150, 3, 0.8f);
    // Snowflakes in the side strips, which stay visible beside the page.
    // The page rests turned a little clockwise, which leaves the widest free corners at the top
    // right and bottom left for the lettering, and the other two corners for a few more flakes.
    const float flakes[][3] = {{40, 130, 16}, {58, 205, 10}, {30, 285, 13}, {52, 360, 9},
                               {472, 150, 12}, {455, 230, 16}, {480, 315, 10}, {460, 390, 13},
                               {62, 62, 10},  {128, 56, 6},   {400, 452, 6},  {452, 444, 10}};
    for (const auto& f : flakes) {
        Mask flake = make_mask(size, size);
        mask_snowflake(flake, f[0], f[1], f[2], f[2] > 12 ? 2.0f : 1.6f);
        Mask halo = flake;
        mask_blur(halo, 3);
        add_light(img, halo, Rgb{90, 130, 255}, 0.8f);
        add_light(img, flake, Rgb{200, 220, 255}, 0.9f);
    }
    // The greetings sit in the bands above and below the resting page.
    draw_glow_text(img, U"HAPPY NEW YEAR", 330, 52, 2.6f);
    draw_glow_text(img, U"С НОВЫМ ГОДОМ", 162, 436, 2.6f);
    return img;
}

