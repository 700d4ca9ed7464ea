// SDL keyboard events as Windows key messages.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

#include "platform/win32.h"

// Fills message, wParam and lParam (hwnd is left alone) for an SDL key event: WM_KEYDOWN /
// WM_KEYUP, or WM_SYSKEYDOWN / WM_SYSKEYUP while Alt is held without Ctrl, for Alt itself and
// for F10. Auto-repeat gives further key-downs with the previous-state bit set. False for a key
// that has no virtual-key code.
bool key_message_for(const SDL_KeyboardEvent& key, MSG& msg);

// Removes the key releases SDL makes up when the window loses the keyboard focus (they come
// just before the focus-lost event, within 10 ms of its time stamp). On Windows those keys send their
// WM_KEYUP to another window, so their flags stay set here too.
void drop_focus_loss_releases(std::vector<SDL_Event>& events);
