#include "shell/shell_state.h"

uint8_t keys[256];
int32_t pageIndex = 0;
int32_t pageTurning = 0;
int32_t starsVisible = 1;
