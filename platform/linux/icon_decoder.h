// Decoding of a Windows .ico resource into an SDL surface for the window icon.
#pragma once

#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>

// Decodes the first image of an .ico file (uncompressed 24- or 32-bit colour with its AND mask).
// Returns a new RGBA surface, or null for any other layout or for bytes that run short.
SDL_Surface* decode_icon(const uint8_t* data, size_t size);
