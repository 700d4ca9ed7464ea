// The page state the frame draws from: which page shows, whether it is turning, whether the
// stars are drawn, and the lines of text on it. The shell writes it; the frame reads it.
#pragma once

#include <cstdint>

constexpr int TEXT_ROWS = 44;      // row 43 is the top line on screen
constexpr int TEXT_COLUMNS = 44;   // characters per row; a zero byte follows

extern int32_t pageIndex;      // page shown, 0..4
extern int32_t pageTurning;    // 1 while the old page falls away
extern int32_t starsVisible;   // 1 when the stars are drawn (S toggles)

// 44 rows of 44 characters and a zero byte; English in ASCII, Russian in code page 1251.
extern char textLines[TEXT_ROWS][TEXT_COLUMNS + 1];
