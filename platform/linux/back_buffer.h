// Reading the frame the intro has just drawn, before it is swapped to the screen.
#pragma once

#include <cstdint>
#include <vector>

// Reads the current context's back buffer as tightly packed RGB, rows from bottom to top as GL
// stores them, into `rgb` (resized to width * height * 3). Clears GL's pending errors first;
// false when the read itself raises one.
bool read_back_buffer(int width, int height, std::vector<uint8_t>& rgb);
