// RGB images read from and written to PNG files, and how far two of them differ.
#pragma once

#include <string>
#include <vector>

struct RgbImage {
    int width = 0;                // pixels
    int height = 0;               // pixels
    std::vector<unsigned char> rgb;   // width * height * 3, top row first
};

// Reads a PNG as 8-bit RGB (alpha dropped, palettes expanded). False when it cannot be read.
bool readPng(const std::string& path, RgbImage& image);

// Writes an 8-bit RGB PNG. False when the file cannot be written.
bool writePng(const std::string& path, const RgbImage& image);

// A rectangle of pixels, top-left origin.
struct PixelBox {
    int x, y, width, height;
};

// Share (0..1) of the pixels in the box whose largest channel difference exceeds `threshold`;
// 1.0 when the images differ in size.
double differingShare(const RgbImage& a, const RgbImage& b, int threshold, PixelBox box);
