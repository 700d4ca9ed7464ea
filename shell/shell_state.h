// Page and key state shared by the main loop, the window procedure and the frame.
#pragma once

#include <cstdint>

extern uint8_t keys[256];      // key-down flag per virtual-key code, 0 or 1
extern int32_t pageIndex;      // page shown, 0..4
extern int32_t pageTurning;    // 1 while the old page falls away
extern int32_t starsVisible;   // 1 when the stars are drawn (S toggles)
