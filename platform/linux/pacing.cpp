// Vertical sync on Linux: the window layer asks for it itself when it makes the rendering
// context current, and paces the swaps where the display has none.
#include "platform/pacing.h"

void requestVerticalSync() {}
