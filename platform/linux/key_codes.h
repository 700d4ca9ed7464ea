// Translation between SDL keys and Windows virtual-key codes and characters.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

// The virtual-key code (1..254) for an SDL key, or 0 for a key that has none. Letters and digits
// come from the physical key when the layout's keysym names no virtual key.
int virtual_key_for(const SDL_Keysym& key);

// The character Windows' TranslateMessage makes of a key-down of `vk` with the given modifier
// state (shift, control, caps lock), or 0 when the key makes none.
int character_for(int vk, bool shift, bool control, bool capsLock);
