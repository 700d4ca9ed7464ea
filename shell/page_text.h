// The five pages of greetings in two languages, and the line buffers they are shown from.
#pragma once

#include "render/page_state.h"   // textLines, the rows these fill

// Sets characters 0..43 of every row to spaces; the 45th byte is left alone.
void clearTextLines();

// Copies the lines of page 0..4 in language 0 (English) or 1 (Russian) into their rows;
// any other page or language copies nothing.
void fillPage(int page, int language);
