// The ten pages and the line buffers: rows, exact lines, bytes the font can draw.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "render/glyphs.h"
#include "shell/page_text.h"

namespace {

// A marker that is neither a space nor a zero byte, so any write of either shows up as a changed
// byte.
const char UNTOUCHED = 0x01;   // marks bytes no page writes

struct PageRows {
    int language;
    int page;
    int top;      // first row written
    int bottom;   // last row written
};

// Two languages times five pages. `top` is the higher row number and rows run from `bottom` up to
// `top` inclusive; for example, language 1 page 3 writes rows 17 to 29, thirteen rows.
const PageRows PAGES[] = {
    {0, 0, 39, 31}, {0, 1, 39, 27}, {0, 2, 39, 22}, {0, 3, 39, 22}, {0, 4, 39, 32},
    {1, 0, 39, 26}, {1, 1, 39, 24}, {1, 2, 39, 18}, {1, 3, 29, 17}, {1, 4, 39, 31},
};

// Covers every byte of every row, including the byte after the last column, so the tests can also
// see whether the terminator was written.
void markAll() { std::memset(textLines, UNTOUCHED, sizeof textLines); }

// Copies exactly TEXT_COLUMNS bytes rather than stopping at a zero, so a stray zero inside the
// text gives a mismatch and the terminator is never part of the row.
std::string row(int r) { return std::string(textLines[r], TEXT_COLUMNS); }

TEST(PageText, EveryPageWritesItsRowsWith44DrawableCharacters) {
    for (const PageRows& p : PAGES) {
        SCOPED_TRACE("language " + std::to_string(p.language) + " page " + std::to_string(p.page));
        markAll();
        fillPage(p.page, p.language);
        int nonBlank = 0;
        for (int r = 0; r < TEXT_ROWS; r++) {
            // A row is written only when it lies between `bottom` and `top`; every other row must
            // keep the marker in all its bytes.
            bool written = r <= p.top && r >= p.bottom;
            for (int c = 0; c < TEXT_COLUMNS; c++) {
                unsigned char b = static_cast<unsigned char>(textLines[r][c]);
                if (!written) {
                    ASSERT_EQ(b, UNTOUCHED) << "row " << r << " must not be written";
                    continue;
                }
                // Every written byte is either a space or a byte the font maps to a real glyph,
                // not GLYPH_BLANK or GLYPH_PATCH.
                ASSERT_TRUE(b == ' ' || (glyphIndex(b) != GLYPH_BLANK && glyphIndex(b) != GLYPH_PATCH))
                    << "row " << r << " column " << c << " byte " << int(b) << " has no glyph";
                // The pages are lowercase only, so any Latin capital here fails.
                ASSERT_FALSE(b >= 'A' && b <= 'Z') << "row " << r;
            }
            // Written rows end with a zero byte just past the last column; rows that are not
            // written keep the marker there too.
            ASSERT_EQ(textLines[r][TEXT_COLUMNS], written ? '\0' : UNTOUCHED) << "row " << r;
            if (written && row(r) != std::string(TEXT_COLUMNS, ' ')) nonBlank++;
        }
        // Integer halving rounds down: English page 0 writes rows 31 to 39, nine rows, so it needs
        // at least four non-blank ones.
        EXPECT_GE(nonBlank, (p.top - p.bottom + 1) / 2) << "a page is mostly text";
    }
}

TEST(PageText, RowsOutsideTheTextAreaStaySpacesOnEveryPage) {
    for (int language = 0; language <= 1; language++) {
        for (int page = 0; page <= 4; page++) {
            clearTextLines();
            fillPage(page, language);
            for (int r = 0; r < TEXT_ROWS; r++) {
                // Rows 17 to 39 hold the text of every page, so only rows 0 to 16 are checked
                // here.
                if (r > 16 && r < 40) continue;
                EXPECT_EQ(row(r), std::string(TEXT_COLUMNS, ' ')) << "language " << language << " page " << page;
            }
        }
    }
}

struct ExactLine {
    int language;
    int page;
    int row;
    const char* text;   // 44 bytes; Russian in code page 1251, spelled out byte by byte
};

const ExactLine EXACT[] = {
    {0, 0, 31, " press space for next page, esc to exit.    "},
    {0, 3, 39, "          greetings go to:                  "},
    {0, 3, 24, "          respect to old legends:           "},
    {0, 4, 39, "               that's all!                  "},
    {0, 4, 32, " music by 'm' key.                          "},
    {1, 0, 38, "     happy new year and merry christmas!    "},
    {1, 0, 36, "        for english text press enter        "},
    // "              с новым годом!                "
    {1, 0, 39, "              \xF1 \xED\xEE\xE2\xFB\xEC \xE3\xEE\xE4\xEE\xEC!                "},
    // "      пробел - дальше, эспейп - выход.      "
    {1, 0, 26, "      \xEF\xF0\xEE\xE1\xE5\xEB - \xE4\xE0\xEB\xFC\xF8\xE5, \xFD\xF1\xEF\xE5\xE9\xEF - \xE2\xFB\xF5\xEE\xE4.      "},
    // "               гритингсы!                   "
    {1, 3, 29, "               \xE3\xF0\xE8\xF2\xE8\xED\xE3\xF1\xFB!                   "},
    // " и музыку клавишей 'm'.                     "
    {1, 4, 31, " \xE8 \xEC\xF3\xE7\xFB\xEA\xF3 \xEA\xEB\xE0\xE2\xE8\xF8\xE5\xE9 'm'.                     "},
};

TEST(PageText, FixedLinesAreExactInTheirRows) {
    for (const ExactLine& e : EXACT) {
        // A mistyped table string fails here on its length, before it can show up as a confusing
        // row mismatch.
        ASSERT_EQ(std::strlen(e.text), size_t(TEXT_COLUMNS));
        clearTextLines();
        fillPage(e.page, e.language);
        EXPECT_EQ(row(e.row), std::string(e.text)) << "language " << e.language << " page " << e.page;
    }
}

// English page 3 has a greeted name in row 37; the Russian page must show the same bytes in row 27
// and leave rows 30 to 39 blank.
TEST(PageText, GreetingsMoveTenRowsLowerInRussian) {
    clearTextLines();
    fillPage(3, 0);
    std::string englishName = row(37);
    ASSERT_NE(englishName, std::string(TEXT_COLUMNS, ' '));
    clearTextLines();
    fillPage(3, 1);
    EXPECT_EQ(row(27), englishName) << "the same greeted names, ten rows lower";
    for (int r = 30; r <= 39; r++) EXPECT_EQ(row(r), std::string(TEXT_COLUMNS, ' ')) << "row " << r;
}

TEST(PageText, OtherLanguagesAndPagesCopyNothing) {
    // Each pair is {page, language}, matching the argument order of fillPage, so the list mixes
    // bad languages (2, -1, 7) with bad pages (5, -1, 100).
    const int bad[][2] = {{0, 2}, {0, -1}, {4, 7}, {5, 0}, {-1, 1}, {100, 1}};
    for (const auto& pl : bad) {
        markAll();
        fillPage(pl[0], pl[1]);
        for (int r = 0; r < TEXT_ROWS; r++)
            for (int c = 0; c <= TEXT_COLUMNS; c++)
                ASSERT_EQ(textLines[r][c], UNTOUCHED) << "page " << pl[0] << " language " << pl[1];
    }
}

// clearTextLines fills the columns with spaces but leaves the byte after them alone; here that
// byte keeps the marker.
TEST(PageText, ClearSetsSpacesAndLeavesTheZeroByte) {
    markAll();
    clearTextLines();
    for (int r = 0; r < TEXT_ROWS; r++) {
        EXPECT_EQ(row(r), std::string(TEXT_COLUMNS, ' '));
        EXPECT_EQ(textLines[r][TEXT_COLUMNS], UNTOUCHED);
    }
}

// Russian page 2 writes rows 18 to 39 and English page 4 only rows 32 to 39. So rows 18 to 31 are
// blank only because clearTextLines ran in between; fillPage does not erase rows it does not
// write.
TEST(PageText, ShortPageAfterLongShowsNothingOfIt) {
    clearTextLines();
    fillPage(2, 1);
    clearTextLines();
    fillPage(4, 0);
    for (int r = 0; r < 32; r++) EXPECT_EQ(row(r), std::string(TEXT_COLUMNS, ' ')) << "row " << r;
}

}  // namespace
