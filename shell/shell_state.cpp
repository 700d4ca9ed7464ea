/*
 * Storage for the per-key flags that mainWindowProc sets and clears.
 */
#include "shell/shell_state.h"

uint8_t keys[256];
