/*
 * Implements the helpers declared in art_canvas.h. Shape functions fill coverage masks, the disc
 * and polygon by counting 4 x 4 sub-pixel samples and the rectangle by exact area. mask_blur and
 * mask_scale then reshape a mask, and paint, paint_vertical and add_light apply it to a float RGB
 * image. The encoders turn the finished image into TGA or ICO bytes through to_byte, and
 * write_file stores them. A mask and the image it is applied to are indexed with the same row
 * width, so they must have the same size.
 */
#include "art_canvas.h"

#include <cstdio>

namespace {

// Coverage therefore comes in steps of 1/16; for example, 12 of the 16 samples inside give 0.75.
const int SUB = 4;  // samples per pixel along each axis

float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Shapes drawn into one mask combine by maximum, so overlaps never add up: a disc covering 0.6 of
// a pixel and another covering 0.5 leave 0.6.
void put_max(Mask& m, int x, int y, float a) {
    float& cur = m.a[static_cast<size_t>(y) * m.w + x];
    if (a > cur) cur = a;
}

void put_add(Mask& m, int x, int y, float a) {
    float& cur = m.a[static_cast<size_t>(y) * m.w + x];
    cur = clamp01(cur + a);
}

// Even-odd ray test towards +x, where j trails i so the last point closes the polygon. The
// half-open test (a.y > y) != (b.y > y) counts a vertex on the line once and skips horizontal
// edges, so the division never sees b.y == a.y. Callers pass at least three points, because
// mask_polygon checks.
bool inside_polygon(const std::vector<Pt>& pts, float x, float y) {
    bool in = false;
    size_t n = pts.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Pt& a = pts[i];
        const Pt& b = pts[j];
        if ((a.y > y) != (b.y > y)) {
            float cross = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x < cross) in = !in;
        }
    }
    return in;
}

// One box pass along rows (horizontal) or columns, outside the mask counts as empty.
void box_pass(Mask& m, int radius, bool horizontal) {
    int len = horizontal ? m.w : m.h;
    int lines = horizontal ? m.h : m.w;
    // Each line is copied out first so that the results written back cannot feed later sums in the
    // same line.
    std::vector<float> line(len), out(len);
    // The sum is always divided by the full window width, with samples outside counted as zero, so
    // coverage fades at the border: at radius 2, the first pixel of a line that is 1 everywhere
    // becomes 3/5 = 0.6.
    float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int l = 0; l < lines; l++) {
        for (int i = 0; i < len; i++) {
            line[i] = horizontal ? m.a[static_cast<size_t>(l) * m.w + i] : m.a[static_cast<size_t>(i) * m.w + l];
        }
        for (int i = 0; i < len; i++) {
            float sum = 0.0f;
            for (int k = i - radius; k <= i + radius; k++) {
                if (k >= 0 && k < len) sum += line[k];
            }
            out[i] = sum * norm;
        }
        for (int i = 0; i < len; i++) {
            if (horizontal) m.a[static_cast<size_t>(l) * m.w + i] = out[i];
            else m.a[static_cast<size_t>(i) * m.w + l] = out[i];
        }
    }
}

}  // namespace

Image make_image(int w, int h, Rgb fill) {
    Image img{w, h, std::vector<float>(static_cast<size_t>(w) * h * 3)};
    for (size_t i = 0; i < img.px.size(); i += 3) {
        img.px[i] = fill.r;
        img.px[i + 1] = fill.g;
        img.px[i + 2] = fill.b;
    }
    return img;
}

Mask make_mask(int w, int h) { return Mask{w, h, std::vector<float>(static_cast<size_t>(w) * h, 0.0f)}; }

void mask_disc(Mask& m, float cx, float cy, float radius) {
    // The box is padded by one pixel on each side so that truncation cannot drop an edge pixel; it
    // is then clipped to the mask.
    int x0 = static_cast<int>(cx - radius) - 1, x1 = static_cast<int>(cx + radius) + 1;
    int y0 = static_cast<int>(cy - radius) - 1, y1 = static_cast<int>(cy + radius) + 1;
    float r2 = radius * radius;
    for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < m.h; y++) {
        for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < m.w; x++) {
            int hits = 0;
            for (int sy = 0; sy < SUB; sy++) {
                for (int sx = 0; sx < SUB; sx++) {
                    // Samples sit at sub-pixel centres: sx = 0 tests x + 0.125 and sx = 3 tests x
                    // + 0.875.
                    float dx = x + (sx + 0.5f) / SUB - cx;
                    float dy = y + (sy + 0.5f) / SUB - cy;
                    if (dx * dx + dy * dy <= r2) hits++;
                }
            }
            // Pixels with no hits are left untouched, so a disc never lowers existing coverage.
            if (hits > 0) put_max(m, x, y, static_cast<float>(hits) / (SUB * SUB));
        }
    }
}

void mask_polygon(Mask& m, const std::vector<Pt>& pts) {
    // Fewer than three points enclose no area, and returning here also keeps inside_polygon away
    // from an empty list.
    if (pts.size() < 3) return;
    float minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
    for (const Pt& p : pts) {
        if (p.x < minx) minx = p.x;
        if (p.x > maxx) maxx = p.x;
        if (p.y < miny) miny = p.y;
        if (p.y > maxy) maxy = p.y;
    }
    int x0 = static_cast<int>(minx) - 1, x1 = static_cast<int>(maxx) + 1;
    int y0 = static_cast<int>(miny) - 1, y1 = static_cast<int>(maxy) + 1;
    for (int y = y0 < 0 ? 0 : y0; y <= y1 && y < m.h; y++) {
        for (int x = x0 < 0 ? 0 : x0; x <= x1 && x < m.w; x++) {
            int hits = 0;
            for (int sy = 0; sy < SUB; sy++) {
                for (int sx = 0; sx < SUB; sx++) {
                    // Each of the 16 samples is tested against every edge, so the cost grows with
                    // pixels times edges.
                    if (inside_polygon(pts, x + (sx + 0.5f) / SUB, y + (sy + 0.5f) / SUB)) hits++;
                }
            }
            if (hits > 0) put_max(m, x, y, static_cast<float>(hits) / (SUB * SUB));
        }
    }
}

void mask_rect(Mask& m, float x0, float y0, float x1, float y1) {
    for (int y = y0 < 0 ? 0 : static_cast<int>(y0); y < m.h && y < y1; y++) {
        // cy is how much of the pixel row [y, y+1) falls inside [y0, y1): with y0 = 2.5 and y1 =
        // 4, row 2 gives 0.5 and row 3 gives 1.
        float cy = clamp01((y + 1 < y1 ? y + 1 : y1) - (y > y0 ? y : y0));
        for (int x = x0 < 0 ? 0 : static_cast<int>(x0); x < m.w && x < x1; x++) {
            float cx = clamp01((x + 1 < x1 ? x + 1 : x1) - (x > x0 ? x : x0));
            put_add(m, x, y, cx * cy);
        }
    }
}

void mask_round_rect(Mask& m, float x0, float y0, float x1, float y1, float radius) {
    // The two crossing rectangles overlap in the middle, where their coverage adds and clamps to
    // 1. The corner discs combine by maximum, so they do not push the edges above the rectangles.
    mask_rect(m, x0 + radius, y0, x1 - radius, y1);
    mask_rect(m, x0, y0 + radius, x1, y1 - radius);
    mask_disc(m, x0 + radius, y0 + radius, radius);
    mask_disc(m, x1 - radius, y0 + radius, radius);
    mask_disc(m, x0 + radius, y1 - radius, radius);
    mask_disc(m, x1 - radius, y1 - radius, radius);
}

void mask_blur(Mask& m, int radius) {
    if (radius <= 0) return;
    // Three passes each way make the box filter approach a Gaussian; with radius 7, each pass
    // averages 15 pixels.
    for (int pass = 0; pass < 3; pass++) {
        box_pass(m, radius, true);
        box_pass(m, radius, false);
    }
}

void mask_scale(Mask& m, float gain) {
    for (float& v : m.a) v = clamp01(v * gain);
}

// With both colours equal, the gradient's range of 0 to 1 has no effect.
void paint(Image& img, const Mask& m, Rgb c) { paint_vertical(img, m, c, c, 0.0f, 1.0f); }

void paint_vertical(Image& img, const Mask& m, Rgb top, Rgb bottom, float y0, float y1) {
    for (int y = 0; y < img.h; y++) {
        // t is 0 above y0, 1 below y1 and linear in between, measured at pixel centres: with y0 =
        // 5 and y1 = 59, row 32 gives 27.5 / 54 ≈ 0.51. Callers pass a y1 that differs from y0.
        float t = clamp01((y + 0.5f - y0) / (y1 - y0));
        Rgb c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t};
        for (int x = 0; x < img.w; x++) {
            float a = m.a[static_cast<size_t>(y) * m.w + x];
            if (a <= 0.0f) continue;
            float* p = &img.px[(static_cast<size_t>(y) * img.w + x) * 3];
            // Moves each channel towards the colour by the coverage: a = 1 replaces the pixel, and
            // a = 0.5 lands halfway.
            p[0] += (c.r - p[0]) * a;
            p[1] += (c.g - p[1]) * a;
            p[2] += (c.b - p[2]) * a;
        }
    }
}

// Nothing is clamped here, so light can push channels above 255; to_byte limits them on output.
void add_light(Image& img, const Mask& m, Rgb c, float gain) {
    for (size_t i = 0; i < m.a.size(); i++) {
        float a = m.a[i] * gain;
        if (a <= 0.0f) continue;
        img.px[i * 3] += c.r * a;
        img.px[i * 3 + 1] += c.g * a;
        img.px[i * 3 + 2] += c.b * a;
    }
}

uint8_t to_byte(float v) {
    // Written as !(v > 0) so that NaN also gives 0.
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    // Rounds half up, so 127.5 becomes 128.
    return static_cast<uint8_t>(v + 0.5f);
}

std::vector<uint8_t> encode_tga(const Image& img, bool bottom_first) {
    // Header fields left at zero mean no image ID, no colour map and origin (0, 0).
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;    // uncompressed true-colour
    out[7] = 24;   // the intro's reader expects 24 here, colour map or not
    out[12] = static_cast<uint8_t>(img.w & 0xFF);
    // Width and height are little-endian 16-bit values, so only sizes up to 65535 fit.
    out[13] = static_cast<uint8_t>(img.w >> 8);
    out[14] = static_cast<uint8_t>(img.h & 0xFF);
    out[15] = static_cast<uint8_t>(img.h >> 8);
    out[16] = 24;
    // Bit 5 of the descriptor marks a top-left origin.
    out[17] = bottom_first ? 0x00 : 0x20;
    out.reserve(18 + static_cast<size_t>(img.w) * img.h * 3);
    for (int row = 0; row < img.h; row++) {
        int y = bottom_first ? img.h - 1 - row : row;
        for (int x = 0; x < img.w; x++) {
            const float* p = &img.px[(static_cast<size_t>(y) * img.w + x) * 3];
            // TGA stores each pixel as blue, green, red.
            out.push_back(to_byte(p[2]));
            out.push_back(to_byte(p[1]));
            out.push_back(to_byte(p[0]));
        }
    }
    return out;
}

namespace {
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
}  // namespace

std::vector<uint8_t> encode_ico(const Image& img, const Mask& opaque) {
    // Bitmap rows are padded to a multiple of 4 bytes. For 32 x 32, a colour row is 96 bytes and a
    // mask row 4 bytes, so imageBytes = 100 * 32 = 3200.
    uint32_t colourRow = ((static_cast<uint32_t>(img.w) * 24 + 31) / 32) * 4;
    uint32_t maskRow = ((static_cast<uint32_t>(img.w) + 31) / 32) * 4;
    uint32_t imageBytes = (colourRow + maskRow) * static_cast<uint32_t>(img.h);
    std::vector<uint8_t> out;
    put16(out, 0);  // reserved
    put16(out, 1);  // icon
    put16(out, 1);  // one image
    // The directory stores width and height as one byte each, so only sizes up to 255 fit as
    // written.
    out.push_back(static_cast<uint8_t>(img.w));
    out.push_back(static_cast<uint8_t>(img.h));
    out.push_back(0);  // no palette
    out.push_back(0);
    put16(out, 1);   // planes
    put16(out, 24);  // bits per pixel
    // The 40-byte bitmap header plus the pixel data.
    put32(out, 40 + imageBytes);
    // The 6-byte file header plus the 16-byte directory entry come to 22.
    put32(out, 22);  // the image follows the directory
    put32(out, 40);
    put32(out, static_cast<uint32_t>(img.w));
    // The icon's bitmap header counts the colour rows and the AND-mask rows together, hence twice
    // the height.
    put32(out, static_cast<uint32_t>(img.h) * 2);  // colour rows and mask rows
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);  // uncompressed
    put32(out, imageBytes);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    // Rows go bottom-up, as bitmaps store them.
    for (int y = img.h - 1; y >= 0; y--) {
        uint32_t written = 0;
        for (int x = 0; x < img.w; x++) {
            bool shown = opaque.a[static_cast<size_t>(y) * opaque.w + x] >= 0.5f;
            const float* p = &img.px[(static_cast<size_t>(y) * img.w + x) * 3];
            // Pixels that are not shown are written black in the colour data.
            out.push_back(shown ? to_byte(p[2]) : 0);
            out.push_back(shown ? to_byte(p[1]) : 0);
            out.push_back(shown ? to_byte(p[0]) : 0);
            written += 3;
        }
        for (; written < colourRow; written++) out.push_back(0);
    }
    for (int y = img.h - 1; y >= 0; y--) {
        std::vector<uint8_t> row(maskRow, 0);
        for (int x = 0; x < img.w; x++) {
            // A set bit marks a see-through pixel, with the leftmost pixel in the high bit: x = 9
            // sets 0x40 in byte 1.
            if (opaque.a[static_cast<size_t>(y) * opaque.w + x] < 0.5f) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// A failing fclose also counts as a failed write.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0) ok = false;
    return ok;
}
