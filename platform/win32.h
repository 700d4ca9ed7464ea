// The operating-system calls the intro is written against.
//
// On Windows these are the real user32/gdi32/opengl32/kernel32/winmm calls.
// On Linux platform/linux provides the same subset over SDL2, with the same
// names, values and documented behaviour, so the shell, texture, resource,
// thread and audio-device code is written once.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>
// The intro's SwapBuffers: the system's swap, then, where the driver's swaps do not wait for the
// display, a wait for its next refresh (platform/windows/pacing.cpp), as the Linux layer's
// SwapBuffers does.
BOOL pacedSwapBuffers(HDC dc);
#define SwapBuffers pacedSwapBuffers
#else
#include "platform/linux/win32_subset.h"
#endif
