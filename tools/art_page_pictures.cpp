// The three page pictures and the window icon; black is see-through where they are added.
#include "art_pictures.h"
#include "art_shapes.h"

#include <vector>

namespace {

// Pictures start black, which is see-through where they are added.
const Rgb BLACK{0, 0, 0};
const Rgb WHITE{255, 255, 255};

// A fir tree drawn at the given scale (1 = a 64 x 64 picture) with its top-left at (ox, oy).
void draw_tree_at(Image& img, float s, float ox, float oy) {
    // Maps the 64 x 64 design grid to image pixels: with s = 0.5 and the origin at (0, 0), P(32,
    // 8) is (16, 4).
    auto P = [&](float x, float y) { return Pt{ox + x * s, oy + y * s}; };
    // Snow under the tree.
    Mask snow = make_mask(img.w, img.h);
    // Snow, then the trunk, then the tiers: each paint covers earlier ones, so the tiers hide the
    // top of the trunk.
    mask_round_rect(snow, ox + 10 * s, oy + 56 * s, ox + 54 * s, oy + 61 * s, 2.5f * s);
    paint_vertical(img, snow, Rgb{150, 165, 200}, Rgb{70, 80, 120}, oy + 56 * s, oy + 61 * s);
    Mask trunk = make_mask(img.w, img.h);
    mask_rect(trunk, ox + 28 * s, oy + 49 * s, ox + 36 * s, oy + 58 * s);
    paint_vertical(img, trunk, Rgb{140, 80, 35}, Rgb{80, 40, 15}, oy + 49 * s, oy + 58 * s);

    struct Tier {
        float apex, base, half;  // apex row, base row, half width of the base
    };
    // The widest, lowest tier comes first, so the upper tiers paint over it.
    const Tier tiers[3] = {{31, 53, 23}, {20, 40, 17}, {10, 27, 11}};
    Mask crown = make_mask(img.w, img.h);
    for (const Tier& t : tiers) {
        Mask tier = make_mask(img.w, img.h);
        std::vector<Pt> pts{P(32, t.apex)};
        const int teeth = 6;
        // Walks the base from right (i = 12, x = 32 + half) to left (i = 0, x = 32 - half). Even
        // steps sit on the base row and odd steps 2.2 higher, which cuts the teeth; with half =
        // 23, points are about 3.83 apart.
        for (int i = teeth * 2; i >= 0; i--) {
            float x = 32 + t.half * (static_cast<float>(i) / teeth - 1.0f);
            float y = (i % 2 == 0) ? t.base : t.base - 2.2f;
            pts.push_back(P(x, y));
        }
        mask_polygon(tier, pts);
        paint_vertical(img, tier, Rgb{40, 170, 70}, Rgb{8, 85, 35}, oy + t.apex * s, oy + t.base * s);
        // Snow along the lower fringe of each tier.
        Mask rim = make_mask(img.w, img.h);
        // Only even steps, the lowest tips of the teeth, get a snow disc.
        for (int i = 0; i <= teeth * 2; i += 2) {
            float x = 32 + t.half * (static_cast<float>(i) / teeth - 1.0f);
            mask_disc(rim, ox + x * s, oy + (t.base - 0.8f) * s, 1.3f * s);
        }
        paint(img, rim, Rgb{215, 230, 255});
        // crown keeps the maximum coverage of all tiers, so the garland can be limited to the tree
        // below.
        for (size_t i = 0; i < crown.a.size(); i++) {
            if (tier.a[i] > crown.a[i]) crown.a[i] = tier.a[i];
        }
    }
    // A gold garland: dots along slanted lines, kept inside the crown.
    Mask garland = make_mask(img.w, img.h);
    const float lines[3][3] = {{22, 12, 0.30f}, {35, 18, 0.32f}, {48, 24, 0.34f}};  // row at centre, half span, slope
    for (const auto& l : lines) {
        // Dots are placed every 2.6 design units from -span to +span along each slanted line.
        for (float x = -l[1]; x <= l[1]; x += 2.6f) {
            float y = l[0] + x * l[2] - 2.0f;
            Pt p = P(32 + x, y);
            int ix = static_cast<int>(p.x), iy = static_cast<int>(p.y);
            if (ix < 0 || iy < 0 || ix >= img.w || iy >= img.h) continue;
            // Dots go only where the crown is almost fully covered, so none hang past the tree's
            // outline.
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
        // Baubles are painted after the garland, so they sit on top of it.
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
    // The blur radius scales with s and is rounded: s = 1 gives 3, and s = 0.5 gives 2.
    mask_blur(glow, static_cast<int>(3 * s + 0.5f));
    add_light(img, glow, Rgb{255, 200, 60}, 1.2f);
    // The star is painted after its glow, so the glow shows only around it.
    paint_vertical(img, star, Rgb{255, 250, 170}, Rgb{255, 180, 30}, oy + 2 * s, oy + 14 * s);
}

// A wrapped box: body, lid, ribbon bands and a bow on the lid.
void draw_box(Image& img, float x0, float y0, float x1, float y1, Rgb light, Rgb dark, Rgb ribbon) {
    Mask body = make_mask(img.w, img.h);
    // The body starts 3 rows below y0 while the lid spans y0 to y0 + 4, so the two overlap by one
    // row.
    mask_rect(body, x0, y0 + 3, x1, y1);
    paint_vertical(img, body, light, dark, y0, y1);
    Mask lid = make_mask(img.w, img.h);
    mask_rect(lid, x0 - 1, y0, x1 + 1, y0 + 4);
    // Brightened lid edge, 1.15 times plus 20: a channel of 40 becomes 66, and values past 255 are
    // clamped on output.
    Rgb lidTop{light.r * 1.15f + 20, light.g * 1.15f + 20, light.b * 1.15f + 20};
    paint_vertical(img, lid, lidTop, light, y0, y0 + 4);
    // cy is the middle of the body below the lid, where the horizontal band runs.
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
    // Dark discs inside the two bow loops make them read as rings.
    mask_disc(holes, cx - 3.6f, y0 - 2.4f, 1.2f);
    mask_disc(holes, cx + 3.6f, y0 - 2.4f, 1.2f);
    paint(img, holes, dark);
    Mask knot = make_mask(img.w, img.h);
    mask_disc(knot, cx, y0 - 1.0f, 1.9f);
    paint(img, knot, Rgb{ribbon.r * 0.8f, ribbon.g * 0.8f, ribbon.b * 0.8f});
}

}  // namespace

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
    // The plate is inset 1.5 pixels with a smaller radius, leaving a thin rim of the border colour
    // around it.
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
    // Crisp pixel digits (the bold lettering glyphs) with a dark rim against the plate.
    const float pitch = 3.0f, pitchY = 2.75f;
    Mask rim = make_mask(size, size);
    mask_text(rim, U"20", 32.0f, 6.5f, pitch, 0.0f, pitchY);
    mask_text(rim, U"27", 32.0f, 33.0f, pitch, 0.0f, pitchY);
    mask_blur(rim, 1);
    // Strengthens the blurred outline: coverage of 0.3 after the blur becomes 0.75, and anything
    // from 0.4 up becomes solid.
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
    // The top box is drawn first, so the two lower boxes paint over its bottom edge.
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
    // opaque is replaced with the icon's rounded square, which the caller can pass to encode_ico;
    // unlike the page pictures, the icon has no clear_rim call.
    opaque = make_mask(size, size);
    mask_round_rect(opaque, 0, 0, 32, 32, 6);
    paint_vertical(img, opaque, Rgb{30, 55, 140}, Rgb{6, 12, 45}, 0, 32);
    // At scale 0.5, the 64-unit tree design fills the 32-pixel icon.
    draw_tree_at(img, 0.5f, 0.0f, 0.0f);
    return img;
}
