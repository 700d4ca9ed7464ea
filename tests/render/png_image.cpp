/*
 * Reads and writes 8-bit RGB PNG files through libpng's simplified png_image interface, and
 * measures how much of a rectangle differs between two such images. Reading sets the output format
 * to RGB after the header is read, so finish_read converts whatever the file holds. The comparison
 * clamps the box to the image and counts pixels whose largest channel difference exceeds a
 * threshold.
 */
#include "tests/render/png_image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

bool readPng(const std::string& path, RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
    // The format is set only after begin_read has filled in the header, so finish_read converts
    // any PNG colour type to packed RGB.
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    // With RGB format, PNG_IMAGE_SIZE is width * height * 3; a stride of 0 in finish_read means
    // the rows are packed with no padding.
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

bool writePng(const std::string& path, const RgbImage& image) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

double differingShare(const RgbImage& a, const RgbImage& b, int threshold, PixelBox box) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    // The box is clipped to the image: {-10, 0, 20, 5} on a 640 x 480 image compares x 0 to 9 and
    // y 0 to 4, 50 pixels.
    int x0 = std::max(0, box.x), y0 = std::max(0, box.y);
    int x1 = std::min(a.width, box.x + box.width), y1 = std::min(a.height, box.y + box.height);
    // A box that lies wholly outside the image counts as no difference, not as a failure.
    if (x1 <= x0 || y1 <= y0) return 0.0;
    long differing = 0;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            size_t i = (size_t(y) * a.width + x) * 3;
            int d = 0;
            for (int c = 0; c < 3; c++) d = std::max(d, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
            if (d > threshold) differing++;
        }
    }
    return double(differing) / (double(x1 - x0) * (y1 - y0));
}
