/*
 * Defines the shared page state: page 0, not turning, stars shown.
 */
#include "render/page_state.h"

int32_t pageIndex = 0;
int32_t pageTurning = 0;
int32_t starsVisible = 1;
char textLines[TEXT_ROWS][TEXT_COLUMNS + 1];
