// Drawing helpers for the art generator: float images, coverage masks and file encoders.
// Only +, -, *, / and comparisons are used, so every machine draws the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    float r, g, b;  // colour channels, 0..255 (values outside are clamped on output)
};

struct Image {
    int w, h;                // size in pixels
    std::vector<float> px;   // w * h * 3 channels (r, g, b), row 0 is the top row, 0..255
};

struct Mask {
    int w, h;                // size in pixels
    std::vector<float> a;    // w * h coverage values, 0..1, row 0 is the top row
};

struct Pt {
    float x, y;  // position in pixels, y grows downwards
};

// Makes a w x h image filled with one colour.
Image make_image(int w, int h, Rgb fill);

// Makes a w x h mask with no coverage.
Mask make_mask(int w, int h);

// Adds a filled disc (4 x 4 samples per pixel); coverage combines by maximum.
void mask_disc(Mask& m, float cx, float cy, float radius);

// Adds a filled polygon (even-odd rule, 4 x 4 samples per pixel); coverage combines by maximum.
void mask_polygon(Mask& m, const std::vector<Pt>& pts);

// Adds the axis-aligned rectangle [x0, x1) x [y0, y1) with exact fractional coverage; coverage
// adds up (clamped to 1), so rectangles that share an edge leave no seam.
void mask_rect(Mask& m, float x0, float y0, float x1, float y1);

// Adds a rectangle with rounded corners of the given radius.
void mask_round_rect(Mask& m, float x0, float y0, float x1, float y1, float radius);

// Softens the mask with three box passes of the given radius (about a Gaussian); radius 0 keeps it.
void mask_blur(Mask& m, int radius);

// Multiplies every coverage value by gain, clamped to 0..1.
void mask_scale(Mask& m, float gain);

// Blends the colour over the image by each pixel's coverage.
void paint(Image& img, const Mask& m, Rgb c);

// Adds the colour times coverage times gain to the image (light, glow).
void add_light(Image& img, const Mask& m, Rgb c, float gain);

// Blends a vertical gradient (top colour at y0, bottom colour at y1) over the image by coverage.
void paint_vertical(Image& img, const Mask& m, Rgb top, Rgb bottom, float y0, float y1);

// Pixel value as a rounded byte, clamped to 0..255.
uint8_t to_byte(float v);

// Encodes an uncompressed 24-bit TGA (blue, green, red) with the header the intro accepts;
// bottom_first stores the bottom row first (descriptor 0x00), otherwise top first (0x20).
std::vector<uint8_t> encode_tga(const Image& img, bool bottom_first);

// Encodes a one-image icon file: 24-bit colour rows bottom-up and an AND mask whose set bits
// mark the pixels where `opaque` has coverage below one half.
std::vector<uint8_t> encode_ico(const Image& img, const Mask& opaque);

// Writes bytes to a file; false when it cannot be created or written.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
