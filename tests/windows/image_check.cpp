// Measures of a 640 x 480 screenshot (raw 8-bit RGB, as `convert shot.png -resize 640x480! rgb:-`
// writes it) that show which scene is drawn, with room for another rasteriser and window frame.
//
//   image_check distance A.rgb B.rgb   mean over 16 x 12 cells of the largest channel difference
//                                      of the cells' mean colours, 0..255
//   image_check stars A.rgb            pixels with the magenta of the star field, outside the page
//   image_check layout A.rgb           "band=R,G,B page=R,G,B": mean colour of the backdrop's bottom
//                                      text band and of the middle of the page
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int WIDTH = 640;
const int HEIGHT = 480;

struct Image {
    std::vector<unsigned char> rgb;  // WIDTH * HEIGHT * 3 bytes, top row first
};

bool readImage(const char* path, Image* image) {
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr) return false;
    image->rgb.resize((size_t)WIDTH * HEIGHT * 3);
    const size_t got = std::fread(image->rgb.data(), 1, image->rgb.size(), in);
    const bool extra = std::fgetc(in) != EOF;
    std::fclose(in);
    return got == image->rgb.size() && !extra;
}

// Mean colour of the box [x0, x1) x [y0, y1).
void meanColour(const Image& image, int x0, int y0, int x1, int y1, double mean[3]) {
    double sum[3] = {0, 0, 0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c) sum[c] += image.rgb[((size_t)y * WIDTH + x) * 3 + c];
    const double count = (double)(x1 - x0) * (y1 - y0);
    for (int c = 0; c < 3; ++c) mean[c] = sum[c] / count;
}

double cellDistance(const Image& a, const Image& b) {
    const int cellsX = 16, cellsY = 12;
    const int w = WIDTH / cellsX, h = HEIGHT / cellsY;
    double total = 0;
    for (int cy = 0; cy < cellsY; ++cy)
        for (int cx = 0; cx < cellsX; ++cx) {
            double ma[3], mb[3];
            meanColour(a, cx * w, cy * h, cx * w + w, cy * h + h, ma);
            meanColour(b, cx * w, cy * h, cx * w + w, cy * h + h, mb);
            double worst = 0;
            for (int c = 0; c < 3; ++c) {
                const double d = ma[c] > mb[c] ? ma[c] - mb[c] : mb[c] - ma[c];
                if (d > worst) worst = d;
            }
            total += worst;
        }
    return total / (cellsX * cellsY);
}

// Star pixels: red and blue alike and bright, green far below both. The page (x 120..520) is
// left out, its own purple and the text on it would blur the count.
long starPixels(const Image& image) {
    long count = 0;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            if (x >= 120 && x < 520) continue;
            const unsigned char* p = &image.rgb[((size_t)y * WIDTH + x) * 3];
            const int r = p[0], g = p[1], b = p[2];
            const int low = r < b ? r : b;
            if (low >= 40 && std::abs(r - b) < 48 && g * 2 < low) count++;
        }
    return count;
}

int usage() {
    std::fprintf(stderr, "usage: image_check distance A.rgb B.rgb | stars A.rgb | layout A.rgb\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const int images = std::strcmp(argv[1], "distance") == 0 ? 2 : 1;
    if (argc != 2 + images) return usage();
    Image a, b;
    if (!readImage(argv[2], &a) || (images == 2 && !readImage(argv[3], &b))) {
        std::fprintf(stderr, "image_check: cannot read a 640x480 RGB image\n");
        return 2;
    }
    if (std::strcmp(argv[1], "distance") == 0) {
        std::printf("%.2f\n", cellDistance(a, b));
    } else if (std::strcmp(argv[1], "stars") == 0) {
        std::printf("%ld\n", starPixels(a));
    } else if (std::strcmp(argv[1], "layout") == 0) {
        double band[3], page[3];
        meanColour(a, 60, 430, 360, 470, band);
        meanColour(a, 240, 200, 400, 280, page);
        std::printf("band=%.0f,%.0f,%.0f page=%.0f,%.0f,%.0f\n", band[0], band[1], band[2], page[0], page[1], page[2]);
    } else {
        return usage();
    }
    return 0;
}
