// The page surface, the backdrop, the three page pictures and the window icon.
#include "art_pictures.h"

#include <string>

#include "art_glyphs.h"

namespace {

const Rgb BLACK{0, 0, 0};
const Rgb WHITE{255, 255, 255};

float frac(float v) {
    float i = static_cast<float>(static_cast<int>(v));
    if (i > v) i -= 1.0f;
    return v - i;
}

// Small integer hash for scattering stars and flakes the same way on every machine.
uint32_t hash32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

float hash01(uint32_t x) { return static_cast<float>(hash32(x) & 0xFFFFFF) / 16777216.0f; }

// Letters from the font table, each lit texel drawn as a disc (radius > 0) or a square cell.
// The text is centred on cx; top is the first glyph row; rows are pitch_y apart (0: pitch).
void mask_text(Mask& m, const std::u32string& text, float cx, float top, float pitch, float radius,
               float pitch_y = 0.0f) {
    if (pitch_y <= 0.0f) pitch_y = pitch;
    const int advance = 8;  // glyph ink spans columns 1..7 of its cell
    float width = static_cast<float>((text.size() - 1) * advance + 7) * pitch;
    float left = cx - width / 2.0f - pitch;
    for (size_t i = 0; i < text.size(); i++) {
        int g = glyph_cell(text[i]);
        for (int row = 0; row < 10; row++) {
            for (int col = 0; col < 10; col++) {
                if (((ART_GLYPHS[g][row] >> (9 - col)) & 1) == 0) continue;
                float x = left + (static_cast<float>(i * advance + col)) * pitch;
                float y = top + static_cast<float>(row) * pitch_y;
                if (radius > 0.0f) mask_disc(m, x + pitch / 2.0f, y + pitch_y / 2.0f, radius);
                else mask_rect(m, x, y, x + pitch, y + pitch_y);
            }
        }
    }
}

// Six-armed snowflake: arms with a pair of side twigs, built from rotated thin quads.
void mask_snowflake(Mask& m, float cx, float cy, float radius, float thickness) {
    static const Pt DIRS[6] = {{1.0f, 0.0f},          {0.5f, 0.8660254f},   {-0.5f, 0.8660254f},
                               {-1.0f, 0.0f},         {-0.5f, -0.8660254f}, {0.5f, -0.8660254f}};
    auto bar = [&](Pt from, Pt dir, float len) {
        float hw = thickness / 2.0f;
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
            bar(base, DIRS[(i + 1) % 6], twig);
            bar(base, DIRS[(i + 5) % 6], twig);
        }
    }
    mask_disc(m, cx, cy, thickness * 1.2f);
}

// Five-pointed star, point up.
void mask_star(Mask& m, float cx, float cy, float outer, float inner) {
    static const Pt DIRS[10] = {{0.0f, -1.0f},        {0.587785f, -0.809017f}, {0.951057f, -0.309017f},
                                {0.951057f, 0.309017f}, {0.587785f, 0.809017f},  {0.0f, 1.0f},
                                {-0.587785f, 0.809017f}, {-0.951057f, 0.309017f}, {-0.951057f, -0.309017f},
                                {-0.587785f, -0.809017f}};
    std::vector<Pt> pts;
    for (int k = 0; k < 10; k++) {
        float r = (k % 2 == 0) ? outer : inner;
        pts.push_back({cx + DIRS[k].x * r, cy + DIRS[k].y * r});
    }
    mask_polygon(m, pts);
}

// Scattered small stars of varying brightness over the whole image.
void add_starry_sky(Image& img, int count, uint32_t seed, float brightness) {
    for (int i = 0; i < count; i++) {
        uint32_t k = seed * 7919u + static_cast<uint32_t>(i) * 4u;
        float x = hash01(k) * img.w, y = hash01(k + 1) * img.h;
        float b = 0.35f + 0.65f * hash01(k + 2);
        float tint = hash01(k + 3);
        Mask dot = make_mask(img.w, img.h);
        mask_disc(dot, x, y, 0.6f + 0.5f * b);
        Rgb c{200.0f + 55.0f * tint, 210.0f + 30.0f * tint, 255.0f};
        add_light(img, dot, c, brightness * b);
    }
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

// Page pictures repeat under linear filtering, so their outermost texels are kept black: a lit
// edge would bleed onto the opposite edge of the picture.
void clear_rim(Image& img) {
    for (int y = 0; y < img.h; y++) {
        for (int x = 0; x < img.w; x++) {
            if (x > 0 && y > 0 && x < img.w - 1 && y < img.h - 1) continue;
            float* p = &img.px[(static_cast<size_t>(y) * img.w + x) * 3];
            p[0] = p[1] = p[2] = 0.0f;
        }
    }
}

// A fir tree drawn at the given scale (1 = a 64 x 64 picture) with its top-left at (ox, oy).
void draw_tree_at(Image& img, float s, float ox, float oy) {
    auto P = [&](float x, float y) { return Pt{ox + x * s, oy + y * s}; };
    // Snow under the tree.
    Mask snow = make_mask(img.w, img.h);
    mask_round_rect(snow, ox + 10 * s, oy + 56 * s, ox + 54 * s, oy + 61 * s, 2.5f * s);
    paint_vertical(img, snow, Rgb{150, 165, 200}, Rgb{70, 80, 120}, oy + 56 * s, oy + 61 * s);
    Mask trunk = make_mask(img.w, img.h);
    mask_rect(trunk, ox + 28 * s, oy + 49 * s, ox + 36 * s, oy + 58 * s);
    paint_vertical(img, trunk, Rgb{140, 80, 35}, Rgb{80, 40, 15}, oy + 49 * s, oy + 58 * s);

    struct Tier {
        float apex, base, half;  // apex row, base row, half width of the base
    };
    const Tier tiers[3] = {{31, 53, 23}, {20, 40, 17}, {10, 27, 11}};
    Mask crown = make_mask(img.w, img.h);
    for (const Tier& t : tiers) {
        Mask tier = make_mask(img.w, img.h);
        std::vector<Pt> pts{P(32, t.apex)};
        const int teeth = 6;
        for (int i = teeth * 2; i >= 0; i--) {
            float x = 32 + t.half * (static_cast<float>(i) / teeth - 1.0f);
            float y = (i % 2 == 0) ? t.base : t.base - 2.2f;
            pts.push_back(P(x, y));
        }
        mask_polygon(tier, pts);
        paint_vertical(img, tier, Rgb{40, 170, 70}, Rgb{8, 85, 35}, oy + t.apex * s, oy + t.base * s);
        // Snow along the lower fringe of each tier.
        Mask rim = make_mask(img.w, img.h);
        for (int i = 0; i <= teeth * 2; i += 2) {
            float x = 32 + t.half * (static_cast<float>(i) / teeth - 1.0f);
            mask_disc(rim, ox + x * s, oy + (t.base - 0.8f) * s, 1.3f * s);
        }
        paint(img, rim, Rgb{215, 230, 255});
        for (size_t i = 0; i < crown.a.size(); i++) {
            if (tier.a[i] > crown.a[i]) crown.a[i] = tier.a[i];
        }
    }
    // A gold garland: dots along slanted lines, kept inside the crown.
    Mask garland = make_mask(img.w, img.h);
    const float lines[3][3] = {{22, 12, 0.30f}, {35, 18, 0.32f}, {48, 24, 0.34f}};  // row at centre, half span, slope
    for (const auto& l : lines) {
        for (float x = -l[1]; x <= l[1]; x += 2.6f) {
            float y = l[0] + x * l[2] - 2.0f;
            Pt p = P(32 + x, y);
            int ix = static_cast<int>(p.x), iy = static_cast<int>(p.y);
            if (ix < 0 || iy < 0 || ix >= img.w || iy >= img.h) continue;
            if (crown.a[static_cast<size_t>(iy) * img.w + ix] < 0.99f) continue;
            mask_disc(garland, p.x, p.y, 0.85f * s);
        }
    }
    paint(img, garland, Rgb{255, 215, 90});
    // Baubles with a highlight.
    struct Bauble {
        float x, y;
        Rgb c;
    };
    const Bauble baubles[] = {{27, 24, {235, 30, 40}},  {37, 31, {60, 110, 255}}, {24, 37, {255, 190, 40}},
                              {41, 44, {235, 30, 40}},  {30, 47, {200, 60, 255}}, {17, 49, {60, 110, 255}},
                              {47, 50, {255, 190, 40}}, {35, 18, {200, 60, 255}}};
    for (const Bauble& b : baubles) {
        Mask ball = make_mask(img.w, img.h);
        mask_disc(ball, ox + b.x * s, oy + b.y * s, 2.2f * s);
        paint(img, ball, b.c);
        Mask shine = make_mask(img.w, img.h);
        mask_disc(shine, ox + (b.x - 0.7f) * s, oy + (b.y - 0.7f) * s, 0.8f * s);
        add_light(img, shine, WHITE, 0.7f);
    }
    // The star on top, with a warm glow.
    Mask star = make_mask(img.w, img.h);
    mask_star(star, ox + 32 * s, oy + 8 * s, 6.5f * s, 2.7f * s);
    Mask glow = star;
    mask_blur(glow, static_cast<int>(3 * s + 0.5f));
    add_light(img, glow, Rgb{255, 200, 60}, 1.2f);
    paint_vertical(img, star, Rgb{255, 250, 170}, Rgb{255, 180, 30}, oy + 2 * s, oy + 14 * s);
}

// A wrapped box: body, lid, ribbon bands and a bow on the lid.
void draw_box(Image& img, float x0, float y0, float x1, float y1, Rgb light, Rgb dark, Rgb ribbon) {
    Mask body = make_mask(img.w, img.h);
    mask_rect(body, x0, y0 + 3, x1, y1);
    paint_vertical(img, body, light, dark, y0, y1);
    Mask lid = make_mask(img.w, img.h);
    mask_rect(lid, x0 - 1, y0, x1 + 1, y0 + 4);
    Rgb lidTop{light.r * 1.15f + 20, light.g * 1.15f + 20, light.b * 1.15f + 20};
    paint_vertical(img, lid, lidTop, light, y0, y0 + 4);
    float cx = (x0 + x1) / 2.0f, cy = (y0 + 4 + y1) / 2.0f;
    Mask bands = make_mask(img.w, img.h);
    mask_rect(bands, cx - 2, y0, cx + 2, y1);
    mask_rect(bands, x0, cy - 2, x1, cy + 2);
    paint(img, bands, ribbon);
    Mask bow = make_mask(img.w, img.h);
    mask_disc(bow, cx - 3.6f, y0 - 2.2f, 3.0f);
    mask_disc(bow, cx + 3.6f, y0 - 2.2f, 3.0f);
    paint(img, bow, ribbon);
    Mask holes = make_mask(img.w, img.h);
    mask_disc(holes, cx - 3.6f, y0 - 2.4f, 1.2f);
    mask_disc(holes, cx + 3.6f, y0 - 2.4f, 1.2f);
    paint(img, holes, dark);
    Mask knot = make_mask(img.w, img.h);
    mask_disc(knot, cx, y0 - 1.0f, 1.9f);
    paint(img, knot, Rgb{ribbon.r * 0.8f, ribbon.g * 0.8f, ribbon.b * 0.8f});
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

Image draw_tree() {
    Image img = make_image(64, 64, BLACK);
    draw_tree_at(img, 1.0f, 0.0f, 0.0f);
    clear_rim(img);
    return img;
}

Image draw_year() {
    const int size = 64;
    Image img = make_image(size, size, BLACK);
    Mask border = make_mask(size, size);
    mask_round_rect(border, 3, 3, 61, 61, 8);
    paint(img, border, Rgb{140, 185, 255});
    Mask plate = make_mask(size, size);
    mask_round_rect(plate, 4.5f, 4.5f, 59.5f, 59.5f, 6.5f);
    paint_vertical(img, plate, Rgb{35, 80, 215}, Rgb{8, 26, 115}, 5, 59);
    // Little flakes in the plate's corners.
    const float dots[][2] = {{10, 10}, {54, 10}, {10, 54}, {54, 54}};
    for (const auto& d : dots) {
        Mask flake = make_mask(size, size);
        mask_snowflake(flake, d[0], d[1], 3.2f, 0.8f);
        add_light(img, flake, Rgb{150, 190, 255}, 0.6f);
    }
    // Crisp pixel digits, like the page's own lettering, with a dark rim against the plate.
    const float pitch = 3.0f, pitchY = 2.75f;
    Mask rim = make_mask(size, size);
    mask_text(rim, U"20", 32.0f, 6.5f, pitch, 0.0f, pitchY);
    mask_text(rim, U"27", 32.0f, 33.0f, pitch, 0.0f, pitchY);
    mask_blur(rim, 1);
    mask_scale(rim, 2.5f);
    paint(img, rim, Rgb{4, 8, 40});
    Mask digits = make_mask(size, size);
    mask_text(digits, U"20", 32.0f, 6.5f, pitch, 0.0f, pitchY);
    mask_text(digits, U"27", 32.0f, 33.0f, pitch, 0.0f, pitchY);
    paint_vertical(img, digits, Rgb{255, 75, 55}, Rgb{205, 10, 20}, 6, 58);
    clear_rim(img);
    return img;
}

Image draw_presents() {
    const int size = 64;
    Image img = make_image(size, size, BLACK);
    draw_box(img, 20, 14, 42, 32, Rgb{40, 190, 80}, Rgb{10, 90, 35}, Rgb{235, 40, 50});
    draw_box(img, 5, 32, 33, 60, Rgb{235, 45, 50}, Rgb{120, 10, 20}, Rgb{255, 205, 70});
    draw_box(img, 35, 40, 59, 60, Rgb{60, 110, 245}, Rgb{20, 40, 130}, Rgb{225, 230, 245});
    Mask sparkle = make_mask(size, size);
    mask_star(sparkle, 52, 14, 4.0f, 1.3f);
    mask_star(sparkle, 10, 18, 3.0f, 1.0f);
    add_light(img, sparkle, Rgb{255, 230, 150}, 1.0f);
    clear_rim(img);
    return img;
}

Image draw_icon(Mask& opaque) {
    const int size = 32;
    Image img = make_image(size, size, BLACK);
    opaque = make_mask(size, size);
    mask_round_rect(opaque, 0, 0, 32, 32, 6);
    paint_vertical(img, opaque, Rgb{30, 55, 140}, Rgb{6, 12, 45}, 0, 32);
    draw_tree_at(img, 0.5f, 0.0f, 0.0f);
    return img;
}
