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
#else
#include "platform/linux/win32_subset.h"
#endif
