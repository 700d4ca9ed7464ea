/*
 * Builds the text of the five pages in both languages at compile time, and copies a page into
 * textLines on request. Each line is written in UTF-8 and turned by line() into the code-page-1251
 * bytes that glyphIndex draws. The static_asserts check every line, so a bad character, a wrong
 * length or an out-of-range row stops the build. clearTextLines blanks every row; fillPage then
 * writes only the rows its page lists, so the caller clears first to drop the previous page.
 */
#include "shell/page_text.h"

#include <cstddef>
#include <cstring>

namespace {

// One line of a page, already in the bytes the font draws: ASCII for English, code page 1251 for
// Russian, exactly 44 characters and the zero byte.
struct PageLine {
    // fillPage uses this as the textLines index with no check at run time; allValid keeps it
    // within 0..43.
    int row;                          // 17..39, row 43 is the top of the page
    char bytes[TEXT_COLUMNS + 1];     // 44 characters and a zero byte
    // Read only by allValid; a false here is a build error, never a run-time state.
    bool valid;                       // 44 characters, each one the font draws
};

// The characters the pages use: space, a..z, 1 and ! ' ( ) , - . :
constexpr bool isPageAscii(unsigned char c) {
    // Narrower than the font: digits other than 1, capitals and punctuation such as % or ? are
    // refused. A line that uses one fails to build, even where glyphIndex has a cell for that
    // byte.
    if (c == ' ' || c == '1' || (c >= 'a' && c <= 'z')) return true;
    constexpr char PUNCTUATION[] = "!'(),-.:";
    // The range loop also visits the array's terminating zero; the p != '\0' test skips it, so a
    // zero byte is never accepted.
    for (char p : PUNCTUATION)
        if (p != '\0' && c == static_cast<unsigned char>(p)) return true;
    return false;
}

// Turns a line written in UTF-8 into its code-page-1251 bytes while compiling: "а".."п" (D0 B0..BF)
// become E0..EF and "р".."я" (D1 80..8F) become F0..FF. Anything else, or a length other than 44,
// marks the line invalid, which the static_assert below turns into a build error.
template <size_t N>
constexpr PageLine line(int row, const char (&utf8)[N]) {
    PageLine out{row, {}, true};
    size_t length = 0;
    // N counts the literal's terminating zero, so i + 1 < N stops before it; a 44-character ASCII
    // line has N = 45.
    for (size_t i = 0; i + 1 < N;) {
        unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // A second byte is read only when one exists before the terminator; otherwise 0 fails both
        // Cyrillic tests and the line becomes invalid.
        unsigned char next = i + 2 < N ? static_cast<unsigned char>(utf8[i + 1]) : 0;
        unsigned char byte = 0;
        if (isPageAscii(lead)) {
            byte = lead;
            i += 1;
        } else if (lead == 0xD0 && next >= 0xB0 && next <= 0xBF) {
            // Example: D0 BA gives E0 + 0A = EA, which glyphIndex maps to font cell 10.
            byte = static_cast<unsigned char>(0xE0 + (next - 0xB0));
            i += 2;
        } else if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) {
            // Example: D1 8F gives F0 + 0F = FF, font cell 31, the last Cyrillic cell.
            byte = static_cast<unsigned char>(0xF0 + (next - 0x80));
            i += 2;
        } else {
            // Any other byte, such as a capital or a two-byte letter outside these ranges, ends
            // the scan with the line invalid.
            out.valid = false;
            break;
        }
        // Checked before the store, so a 45th character marks the line invalid instead of writing
        // into bytes[44], which holds the terminator.
        if (length == TEXT_COLUMNS) {
            out.valid = false;
            break;
        }
        out.bytes[length++] = static_cast<char>(byte);
    }
    // Catches short lines; a line whose scan stopped early is already invalid.
    if (length != TEXT_COLUMNS) out.valid = false;
    // Written explicitly, so fillPage's 45-byte copy always ends in a zero.
    out.bytes[TEXT_COLUMNS] = '\0';
    return out;
}

// Pages are written top line first; the text is UTF-8 here and code page 1251 in the tables.
constexpr PageLine ENGLISH_PAGE_0[] = {
    line(39, " hello to all who do not read russian!      "),
    line(38, " the english text was added here at the     "),
    line(37, " suggestion of velmir, so that you, too, get"),
    line(36, " our holiday wishes. please note that it is "),
    line(35, " not a translation of the russian text: it  "),
    line(34, " is a few words written just for you. have  "),
    line(33, " a good time with this little intro!        "),
    line(32, "                                            "),
    line(31, " press space for next page, esc to exit.    "),
};
// Thirteen lines, rows 39 down to 27; they stay clear of mesh rows 2..23, where drawPagePicture
// lays page 1's picture.
constexpr PageLine ENGLISH_PAGE_1[] = {
    line(39, " happy new year to everyone who sees this!  "),
    line(38, " to all demo makers i wish a lot of         "),
    line(37, " inspiration and free time in the new year. "),
    line(36, " let there be many new demos, new groups    "),
    line(35, " and new parties, big and small ones. and   "),
    line(34, " let the old groups wake up and come back   "),
    line(33, " to the scene - we all miss you!            "),
    line(32, " may your code run fast, your music sound   "),
    line(31, " fine and your graphics shine bright.       "),
    line(30, "                                            "),
    line(29, " this intro was made for the brivet compo.  "),
    line(28, " good luck to the compo, and a long life to "),
    line(27, " its magazine, the skrivnik gazette!        "),
};
// Eighteen lines, rows 39 down to 22; page 2 has no picture, so its text may go below row 24.
constexpr PageLine ENGLISH_PAGE_2[] = {
    line(39, " a few words about this intro. it was born  "),
    line(38, " as the intro to a translation of a game,   "),
    line(37, " so please do not judge it as an intro in   "),
    line(36, " the demoscene sense of the word: it is     "),
    line(35, " just a greeting card that grew up a bit.   "),
    line(34, " it is also my very first work with opengl, "),
    line(33, " so there is still a lot for me to learn.   "),
    line(32, "                                            "),
    line(31, " thanks go to:                              "),
    line(30, "                                            "),
    line(29, "   dremlo - for the help with the code,     "),
    line(28, "   saffik - for testing on old computers,   "),
    line(27, "   velmir - for the idea of english text,   "),
    line(26, "   yarvel - for the music you hear now.     "),
    line(25, "                                            "),
    line(24, " without you this little thing would never  "),
    line(23, " be finished. thank you, friends!           "),
    line(22, "                             quorvel        "),
};
// Eighteen lines, rows 39 down to 22; page 3 has no picture either.
constexpr PageLine ENGLISH_PAGE_3[] = {
    line(39, "          greetings go to:                  "),
    line(38, "                                            "),
    line(37, "                 zandor                     "),
    line(36, "                 mirelka                    "),
    line(35, "                 tovik                      "),
    line(34, "                 glenra                     "),
    line(33, "                 ushpak                     "),
    line(32, "                 fennick                    "),
    line(31, "                 drovva                     "),
    line(30, "                 plumvox                    "),
    line(29, "                 kvarnolith                 "),
    line(28, "                 ostrelle                   "),
    line(27, "                                            "),
    line(26, "   brizzak, glaventia, zorbitek, mulkwa,    "),
    line(25, "   dreskolm, velupti, crantovo, sibbelorn,  "),
    line(24, "          respect to old legends:           "),
    line(23, "   tuvvex, harmakel, oblinsk, quaddrone,    "),
    line(22, "   norvaxe, pellimor, skarvitt, umbrano.    "),
};
// Eight lines, rows 39 down to 32, the fewest of any page; rows 31 and below stay blank from
// clearTextLines.
constexpr PageLine ENGLISH_PAGE_4[] = {
    line(39, "               that's all!                  "),
    line(38, " once more: happy new year and merry        "),
    line(37, " christmas! see you in the new year at the  "),
    line(36, " parties and in the new demos. bye!         "),
    line(35, " i almost forgot to write that for old      "),
    line(34, " computers i add a possibility to remove    "),
    line(33, " stars by pressing 's' key and to turn off  "),
    line(32, " music by 'm' key.                          "),
};
// Fourteen lines, rows 39 down to 26, all above page 0's picture rows 2..23.
constexpr PageLine RUSSIAN_PAGE_0[] = {
    line(39, "              с новым годом!                "),
    line(38, "     happy new year and merry christmas!    "),
    line(37, "                                            "),
    line(36, "        for english text press enter        "),
    line(35, "                                            "),
    line(34, " поздравляю всю русскую демосцену с новым   "),
    line(33, " годом и рождеством! отдельный привет всем  "),
    line(32, " иностранцам, которые читают по-русски, и   "),
    line(31, " лично elwisk. и, конечно, поздравляю всех, "),
    line(30, " кто скачал это интро и сейчас читает эти   "),
    line(29, " строки. пусть новый год будет добрым,      "),
    line(28, " теплым и веселым!                          "),
    line(27, "                                            "),
    line(26, "      пробел - дальше, эспейп - выход.      "),
};
// Sixteen lines, rows 39 down to 24; row 24 is the lowest row any page with a picture reaches, one
// above the picture's rows 2..23.
constexpr PageLine RUSSIAN_PAGE_1[] = {
    line(39, " всей демосцене желаю в новом году много    "),
    line(38, " хороших релизов - и на пати, и вне их.     "),
    line(37, " пусть kvelfest и mordok party соберут      "),
    line(36, " много народу и много сильных работ!        "),
    line(35, "                                            "),
    line(34, " журналу skrivnik gazette и лично его       "),
    line(33, " создателю hobrik желаю долгой жизни,       "),
    line(32, " интересных статей и верных читателей.      "),
    line(31, " надеюсь, что когда-нибудь и я напишу для   "),
    line(30, " него свою статью.                          "),
    line(29, "                                            "),
    line(28, " а трекерным музыкантам желаю выпускать     "),
    line(27, " побольше музыки: без ваших треков не       "),
    line(26, " бывает ни одного хорошего демо. пишите,    "),
    line(25, " выкладывайте, и пусть ваши модули звучат   "),
    line(24, " на всех пати!                              "),
};
// Twenty-two lines, rows 39 down to 18; this is the most of any page, the top of Page::count's
// 8..22 range.
constexpr PageLine RUSSIAN_PAGE_2[] = {
    line(39, " несколько слов о том, как появилось это    "),
    line(38, " интро. сначала оно делалось как заставка   "),
    line(37, " к переводу одной игры, поэтому не стоит    "),
    line(36, " судить его как интро в демосценерском      "),
    line(35, " смысле этого слова: это скорее открытка,   "),
    line(34, " которая немного подросла. потом я решил    "),
    line(33, " выпустить его отдельно, к празднику.       "),
    line(32, "                                            "),
    line(31, " кроме того, это моя первая программа на    "),
    line(30, " opengl, так что не судите строго: многому  "),
    line(29, " мне еще предстоит научиться.               "),
    line(28, "                                            "),
    line(27, " хочу сказать спасибо:                      "),
    line(26, "                                            "),
    line(25, "   dremlo - за помощь с кодом,              "),
    line(24, "   saffik - за проверку на старых машинах,  "),
    line(23, "   velmir - за идею английского текста,     "),
    line(22, "   yarvel - за музыку, которая сейчас       "),
    line(21, "            играет.                         "),
    line(20, "                                            "),
    line(19, " без вас ничего бы не вышло. спасибо!       "),
    line(18, "                             quorvel        "),
};
// Thirteen lines starting at row 29 instead of 39, so rows 30..43 stay blank and the text sits
// lower than on the other pages; it runs down to row 17.
constexpr PageLine RUSSIAN_PAGE_3[] = {
    line(29, "               гритингсы!                   "),
    line(28, "                                            "),
    line(27, "                 zandor                     "),
    line(26, "                 mirelka                    "),
    line(25, "                 tovik                      "),
    line(24, "                 glenra                     "),
    line(23, "                 ushpak                     "),
    line(22, "                 fennick                    "),
    line(21, "                 drovva                     "),
    line(20, "                                            "),
    line(19, "                 plumvox                    "),
    line(18, "                 kvarnolith                 "),
    line(17, "                 ostrelle                   "),
};
// Nine lines, rows 39 down to 31, all above the picture of page 4.
constexpr PageLine RUSSIAN_PAGE_4[] = {
    line(39, "              это все!!!                    "),
    line(38, "          с новым годом, друзья!            "),
    line(37, "      пусть он будет светлым и добрым,      "),
    line(36, "        до встречи на пати и в демо!        "),
    line(35, "                                            "),
    line(34, " кстати, совсем забыл написать - специально "),
    line(33, " для слабых компьютеров я сделал            "),
    line(32, " возможность отключить звезды клавишей 's'  "),
    line(31, " и музыку клавишей 'm'.                     "),
};

// A view of one static table: the pointer and its length, without copying the lines.
struct Page {
    const PageLine* lines;   // top line first
    size_t count;            // 8..22
};

// Takes N from the array type, so count always matches the table's length.
template <size_t N>
constexpr Page page(const PageLine (&lines)[N]) {
    return Page{lines, N};
}

// Evaluated only by the static_asserts; the row test is here because fillPage trusts the row as an
// index.
template <size_t N>
constexpr bool allValid(const PageLine (&lines)[N]) {
    for (const PageLine& l : lines)
        if (!l.valid || l.row < 0 || l.row >= TEXT_ROWS) return false;
    return true;
}

// A bad line anywhere in the five tables fails the whole assertion, so the error does not say
// which line. A row repeated within one page is not caught.
static_assert(allValid(ENGLISH_PAGE_0) && allValid(ENGLISH_PAGE_1) && allValid(ENGLISH_PAGE_2) &&
                  allValid(ENGLISH_PAGE_3) && allValid(ENGLISH_PAGE_4),
              "every English line must be 44 drawable characters");
// The same check for the Russian tables, whose lines also pass through the Cyrillic conversion.
static_assert(allValid(RUSSIAN_PAGE_0) && allValid(RUSSIAN_PAGE_1) && allValid(RUSSIAN_PAGE_2) &&
                  allValid(RUSSIAN_PAGE_3) && allValid(RUSSIAN_PAGE_4),
              "every Russian line must be 44 drawable characters");

// [language][page]: language 0 English, 1 Russian.
constexpr Page PAGES[2][5] = {
    {page(ENGLISH_PAGE_0), page(ENGLISH_PAGE_1), page(ENGLISH_PAGE_2), page(ENGLISH_PAGE_3),
     page(ENGLISH_PAGE_4)},
    {page(RUSSIAN_PAGE_0), page(RUSSIAN_PAGE_1), page(RUSSIAN_PAGE_2), page(RUSSIAN_PAGE_3),
     page(RUSSIAN_PAGE_4)},
};

}  // namespace

// Writes 44 spaces per row and leaves byte 44 alone; that zero comes from the global's zero
// initialisation or from a fillPage copy.
void clearTextLines() {
    // Each row is a char[45] that decays to a pointer in the loop.
    for (char* row : textLines) std::memset(row, ' ', TEXT_COLUMNS);
}

void fillPage(int page, int language) {
    // Out-of-range arguments do nothing and leave textLines as it was.
    if (page < 0 || page > 4 || language < 0 || language > 1) return;
    const Page& p = PAGES[language][page];
    // Copies 45 bytes, the zero included; lines go in table order, so a repeated row would keep
    // the later line.
    for (size_t i = 0; i < p.count; i++)
        std::memcpy(textLines[p.lines[i].row], p.lines[i].bytes, TEXT_COLUMNS + 1);
}
