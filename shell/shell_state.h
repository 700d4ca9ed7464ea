// Key state shared by the main loop and the window procedure, with the page state they set for
// the frame.
#pragma once

#include <cstdint>

#include "render/page_state.h"

extern uint8_t keys[256];      // key-down flag per virtual-key code, 0 or 1
