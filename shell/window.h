// The one window of the intro, its device context and OpenGL rendering context, and its procedure.
#pragma once

#include <cstdint>

#include "platform/win32.h"

extern HINSTANCE instanceHandle;   // the executable's module; null until createMainWindow
extern HWND windowHandle;          // the window; null when none
extern HDC deviceContext;          // the window's device context; null when none
extern HGLRC renderingContext;     // the OpenGL context; null when none
extern uint8_t windowActive;       // 1 unless the window is minimised (then 0)

// Registers the class "OpenGL", makes the window (outer size right-left by bottom-top at
// (left, top)) with a double-buffered RGBA pixel format and depth buffer of colourBits, makes
// its rendering context current, shows it and sets up the scene. True on success; on any
// failure it has torn down what it built, shown its "ERROR" box and returns false.
bool createMainWindow(const char* title, int32_t left, int32_t top, int32_t right, int32_t bottom, int colourBits);

// Releases the rendering context, device context, window and class, each only when it exists;
// a release that fails shows its "SHUTDOWN ERROR" box, forgets the handle and the rest goes on.
void destroyMainWindow();

// The window procedure: key flags, minimised state, resizing, close and screen-saver requests.
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
