// Screenshots as PNG through libpng.
#include "platform/linux/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

// Failures close the file and remove it, so no partial PNG stays behind.
bool write_png_rgb(const char* path, int width, int height, const uint8_t* rows) {
    if (path == nullptr || rows == nullptr || width <= 0 || height <= 0) return false;
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        std::remove(path);
        return false;
    }
    std::vector<png_const_bytep> rowPointers(static_cast<size_t>(height));
    // Rows are packed with no padding, so row y starts y*width*3 bytes in; with width 640, row 2
    // starts at byte 3840. The size_t arithmetic keeps large offsets from overflowing int.
    for (int y = 0; y < height; y++) rowPointers[static_cast<size_t>(y)] = rows + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    // libpng reports write errors by jumping back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        std::remove(path);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The const_cast is there because png_write_rows takes non-const row pointers.
    png_write_rows(png, const_cast<png_bytepp>(rowPointers.data()), static_cast<png_uint_32>(height));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // fclose flushes the last buffered bytes, so its failure also counts as a failed write.
    return std::fclose(file) == 0;
}
