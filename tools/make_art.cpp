// Writes the intro's built-in pictures into a directory: make_art <output directory>.
// The output depends on nothing but this program, so the committed files can be checked
// by regenerating them.
#include <cstdio>
#include <string>

#include "art_canvas.h"
#include "art_pictures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_art <output directory>\n");
        return 2;
    }
    std::string dir = argv[1];
    Mask iconShape = make_mask(1, 1);
    Image icon = draw_icon(iconShape);
    struct Output {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Output outputs[] = {
        {"DATA_BACK.tga", encode_tga(draw_back(), false)},
        {"DATA_FONT.tga", encode_tga(draw_font(), true)},
        {"DATA_LOGO.tga", encode_tga(draw_logo(), false)},
        {"DATA_1.tga", encode_tga(draw_tree(), true)},
        {"DATA_3.tga", encode_tga(draw_year(), true)},
        {"DATA_2.tga", encode_tga(draw_presents(), true)},
        {"test_icon.ico", encode_ico(icon, iconShape)},
        {"test_icon.tga", encode_tga(icon, false)},
    };
    for (const Output& o : outputs) {
        std::string path = dir + "/" + o.name;
        if (!write_file(path, o.bytes)) {
            std::fprintf(stderr, "make_art: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
