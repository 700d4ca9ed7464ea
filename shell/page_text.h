// The five pages of greetings in two languages, and the line buffers they are shown from.
#pragma once

constexpr int TEXT_ROWS = 44;      // row 43 is the top line on screen
constexpr int TEXT_COLUMNS = 44;   // characters per row; a zero byte follows

// 44 rows of 44 characters and a zero byte; English in ASCII, Russian in code page 1251.
extern char textLines[TEXT_ROWS][TEXT_COLUMNS + 1];

// Sets characters 0..43 of every row to spaces; the 45th byte is left alone.
void clearTextLines();

// Copies the lines of page 0..4 in language 0 (English) or 1 (Russian) into their rows;
// any other page or language copies nothing.
void fillPage(int page, int language);
