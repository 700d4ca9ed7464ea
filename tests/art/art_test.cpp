// The committed pictures are exactly what make_art draws, with the layout the intro relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int run(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Picture {
    const char* file;
    int width, height;
    uint8_t descriptor;  // 0x00 bottom row first, 0x20 top row first
};

const Picture PICTURES[] = {
    {"DATA_BACK.tga", 256, 256, 0x20}, {"DATA_FONT.tga", 256, 256, 0x00}, {"DATA_LOGO.tga", 512, 512, 0x20},
    {"DATA_1.tga", 64, 64, 0x00},      {"DATA_3.tga", 64, 64, 0x00},      {"DATA_2.tga", 64, 64, 0x00},
    {"test_icon.tga", 32, 32, 0x20},
};

const char* GENERATED[] = {"DATA_BACK.tga", "DATA_FONT.tga", "DATA_LOGO.tga", "DATA_1.tga",
                           "DATA_3.tga",    "DATA_2.tga",    "test_icon.ico", "test_icon.tga"};

std::string resource(const char* name) { return std::string(TEXTRO_RESOURCES_DIR) + "/" + name; }

// A 24-bit picture read back: pixel (x, y) with y counted in stored rows.
struct Tga {
    std::vector<uint8_t> bytes;
    int width;
    const uint8_t* px(int x, int stored_row) const {
        return &bytes[18 + (static_cast<size_t>(stored_row) * width + x) * 3];
    }
};

Tga load_tga(const char* name) {
    Tga t{read_file(resource(name)), 0};
    if (t.bytes.size() >= 18) t.width = t.bytes[12] | (t.bytes[13] << 8);
    return t;
}

bool is_grey(const uint8_t* p) { return p[0] == 60 && p[1] == 60 && p[2] == 60; }

TEST(ArtGenerator, RegeneratesTheCommittedFilesByteForByte) {
    char dir[] = "/tmp/textro_art_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    ASSERT_EQ(run(std::string(TEXTRO_MAKE_ART) + " " + dir), 0);
    for (const char* name : GENERATED) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> fresh = read_file(std::string(dir) + "/" + name);
        std::vector<uint8_t> committed = read_file(resource(name));
        ASSERT_FALSE(committed.empty());
        EXPECT_TRUE(fresh == committed);
        std::remove((std::string(dir) + "/" + name).c_str());
    }
    rmdir(dir);
}

TEST(ArtGenerator, RefusesMissingArgumentAndUnwritableDirectory) {
    EXPECT_EQ(run(std::string(TEXTRO_MAKE_ART) + " 2>/dev/null"), 2);
    EXPECT_EQ(run(std::string(TEXTRO_MAKE_ART) + " /nonexistent/textro_art 2>/dev/null"), 1);
}

TEST(ArtFiles, HeadersAreTheAcceptedUncompressedLayout) {
    for (const Picture& p : PICTURES) {
        SCOPED_TRACE(p.file);
        std::vector<uint8_t> b = read_file(resource(p.file));
        ASSERT_EQ(b.size(), 18u + static_cast<size_t>(p.width) * p.height * 3);
        const uint8_t fixed[12] = {0, 0, 2, 0, 0, 0, 0, 24, 0, 0, 0, 0};
        for (int i = 0; i < 12; i++) EXPECT_EQ(b[i], fixed[i]) << "byte " << i;
        EXPECT_EQ(b[12] | (b[13] << 8), p.width);
        EXPECT_EQ(b[14] | (b[15] << 8), p.height);
        EXPECT_EQ(b[16], 24);
        EXPECT_EQ(b[17], p.descriptor);
    }
}

TEST(ArtFiles, IconIsOne32x32TrueColourImageWithMask) {
    std::vector<uint8_t> b = read_file(resource("test_icon.ico"));
    const size_t image = 40 + 32 * 32 * 3 + 32 * 4;
    ASSERT_EQ(b.size(), 6 + 16 + image);
    auto u16 = [&](size_t at) { return b[at] | (b[at + 1] << 8); };
    auto u32 = [&](size_t at) { return static_cast<uint32_t>(u16(at) | (u16(at + 2) << 16)); };
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1);  // icon
    EXPECT_EQ(u16(4), 1);  // one image
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(u16(12), 24);
    EXPECT_EQ(u32(14), image);
    EXPECT_EQ(u32(18), 22u);
    EXPECT_EQ(u32(22), 40u);
    EXPECT_EQ(u32(26), 32u);
    EXPECT_EQ(u32(30), 64u);  // colour rows and mask rows
    EXPECT_EQ(u16(36), 24);
    EXPECT_EQ(u32(38), 0u);   // uncompressed
}

// Font sheet layout: 18 cells per row, 11 texels apart from the top-left, glyph in the top-left
// 10 x 10; the file is stored bottom row first, so image row y is stored row 255 - y.
class FontSheet : public ::testing::Test {
protected:
    void SetUp() override { font = load_tga("DATA_FONT.tga"); ASSERT_EQ(font.bytes.size(), 18u + 256 * 256 * 3); }
    const uint8_t* at(int x, int image_row) const { return font.px(x, 255 - image_row); }
    bool in_glyph_area(int x, int image_row) const {
        int c = x / 11, r = image_row / 11;
        return c < 18 && r * 18 + c < 98 && x % 11 < 10 && image_row % 11 < 10;
    }
    // Which of a cell's ten glyph rows carry ink, bit y for row y.
    int ink_rows(int cell) const {
        int rows = 0;
        for (int y = 0; y < 10; y++) {
            for (int x = 0; x < 10; x++) {
                if (!is_grey(at((cell % 18) * 11 + x, (cell / 18) * 11 + y))) rows |= 1 << y;
            }
        }
        return rows;
    }
    int lit_texels(int cell) const {
        int lit = 0;
        for (int y = 0; y < 10; y++) {
            for (int x = 0; x < 10; x++) {
                if (!is_grey(at((cell % 18) * 11 + x, (cell / 18) * 11 + y))) lit++;
            }
        }
        return lit;
    }
    Tga font;
};

TEST_F(FontSheet, BackgroundIsUniformGreyOutsideGlyphsAndPatch) {
    for (int y = 0; y < 256; y++) {
        for (int x = 0; x < 256; x++) {
            bool patch = x < 4 && y >= 252;
            if (patch || in_glyph_area(x, y)) continue;
            ASSERT_TRUE(is_grey(at(x, y))) << "texel " << x << "," << y;
        }
    }
}

TEST_F(FontSheet, TildePatchIsWhiteWhereItIsSampled) {
    // "~" samples u, v from 1/256 to 1/128, that is texels 0..2 of the first stored rows 0..2.
    for (int row = 0; row < 3; row++) {
        for (int x = 0; x < 3; x++) {
            const uint8_t* p = font.px(x, row);
            EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << x << "," << row;
        }
    }
}

TEST_F(FontSheet, GlyphCellsAreFilledAndUnusedCellsEmpty) {
    for (int cell = 0; cell < 98; cell++) {
        SCOPED_TRACE(cell);
        bool empty = (cell >= 32 && cell <= 35) || (cell >= 64 && cell <= 71);
        if (empty) EXPECT_EQ(lit_texels(cell), 0);
        else EXPECT_GE(lit_texels(cell), 3);  // even "'" lights a few texels
    }
    // Latin "a" is drawn as a capital: as tall as "h", not starting lower like a small letter.
    EXPECT_EQ(ink_rows(72), ink_rows(72 + 'h' - 'a'));
}

TEST_F(FontSheet, GlyphsAreLightAndStandUpright) {
    for (int cell = 0; cell < 98; cell++) {
        for (int y = 0; y < 10; y++) {
            for (int x = 0; x < 10; x++) {
                const uint8_t* p = at((cell % 18) * 11 + x, (cell / 18) * 11 + y);
                if (is_grey(p)) continue;
                EXPECT_GE(p[0] + p[1] + p[2], 3 * 200) << "cell " << cell;
            }
        }
    }
    // "_" (cell 50) sits at the bottom of its cell and "'" (cell 43) at the top.
    auto first_lit_row = [&](int cell) {
        for (int y = 0; y < 10; y++) {
            for (int x = 0; x < 10; x++) {
                if (!is_grey(at((cell % 18) * 11 + x, (cell / 18) * 11 + y))) return y;
            }
        }
        return -1;
    };
    EXPECT_GE(first_lit_row(50), 8);
    EXPECT_LE(first_lit_row(43), 1);
}

// A page line is ten glyph rows tall and the next line's cells follow at once, so ink on more than
// seven rows of most glyphs would leave less than two blank rows, under two pixels at 640 x 480,
// between one line's letters and the next.
TEST_F(FontSheet, MostGlyphsLeaveRoomBetweenLines) {
    int drawn = 0, glyphs_with_ink_on[10] = {};
    for (int cell = 0; cell < 98; cell++) {
        int rows = ink_rows(cell);
        if (rows == 0) continue;
        drawn++;
        for (int y = 0; y < 10; y++) glyphs_with_ink_on[y] += (rows >> y) & 1;
    }
    int busy_rows = 0;
    for (int y = 0; y < 10; y++) {
        if (glyphs_with_ink_on[y] * 10 > drawn) busy_rows++;  // more than 10 % of the drawn glyphs
    }
    EXPECT_LE(busy_rows, 7);
}

// Russian and English lines mix on one page: both alphabets stand on the same rows.
TEST_F(FontSheet, LatinAndCyrillicCapitalsShareTopAndBaseline) {
    // Capitals without descender or accent: Cyrillic cells 0..31 but Д, Й, Ц, Щ; Latin A..Z but Q.
    int cyrillic = -1, latin = -1;
    for (int cell = 0; cell < 98; cell++) {
        bool is_cyrillic = cell < 32 && cell != 4 && cell != 9 && cell != 22 && cell != 25;
        bool is_latin = cell >= 72 && cell != 72 + 'q' - 'a';
        if (!is_cyrillic && !is_latin) continue;
        int& rows = is_cyrillic ? cyrillic : latin;
        int top = 0, bottom = 9, ink = ink_rows(cell);
        while (top < 10 && !((ink >> top) & 1)) top++;
        while (bottom >= 0 && !((ink >> bottom) & 1)) bottom--;
        SCOPED_TRACE(cell);
        EXPECT_LE(bottom - top + 1, 7);  // capital height
        int span = top * 10 + bottom;
        if (rows < 0) rows = span;
        EXPECT_EQ(span, rows);
    }
    EXPECT_EQ(cyrillic, latin);
}

TEST(ArtFiles, PagePicturesHaveABlackRimSoWrappingAddsNoLight) {
    // The pictures are added to the page with repeating texture coordinates; a lit edge texel
    // would bleed onto the opposite edge under linear filtering.
    for (const char* name : {"DATA_1.tga", "DATA_3.tga", "DATA_2.tga"}) {
        SCOPED_TRACE(name);
        Tga t = load_tga(name);
        ASSERT_EQ(t.bytes.size(), 18u + 64 * 64 * 3);
        for (int i = 0; i < 64; i++) {
            for (const uint8_t* p : {t.px(i, 0), t.px(i, 63), t.px(0, i), t.px(63, i)}) {
                EXPECT_LE(p[0] + p[1] + p[2], 12) << "edge texel " << i;
            }
        }
    }
}

}  // namespace
