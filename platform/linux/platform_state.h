// Records shared by the Linux window, message, context and seam code; not for use outside platform/linux.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

#include "platform/win32.h"

struct PlatformIcon {
    SDL_Surface* image;  // 32-bit RGBA picture of the icon, null when it could not be decoded
};

struct PlatformDC {
    HWND window;     // the window this private device context belongs to
    int taken;       // GetDC calls not yet matched by ReleaseDC, 0..
    int pixelFormat; // 0 until SetPixelFormat, then 1 (the only format offered)
};

struct PlatformWindow {
    SDL_Window* sdl;        // the SDL window, created hidden
    Uint32 sdlId;           // SDL's window id, to route events
    WNDPROC proc;           // window procedure of the class
    std::string className;  // class it was made from
    PlatformDC dc;          // the window's own device context (CS_OWNDC)
    bool minimised;         // last reported minimised state
};

struct PlatformGLRC {
    SDL_GLContext context;  // the SDL context
    HWND window;            // window whose device context it was made for
};

// Initialises SDL's video once per process; false when no display can be reached.
bool platform_video_ready();

// The live windows, oldest first.
std::vector<PlatformWindow*>& platform_windows();

// The window with this handle, or null when it does not exist (any more).
PlatformWindow* platform_find_window(HWND window);

// The window SDL knows by this id; falls back to the only window when the id is 0 or unknown.
PlatformWindow* platform_window_for_sdl_id(Uint32 id);

// Calls the window procedure directly, as SendMessage does on the window's own thread.
LRESULT platform_send(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Drops queued messages of a window that is being destroyed.
void platform_forget_messages(HWND window);

// Number of rendering contexts not yet deleted.
int platform_live_contexts();

// Number of window classes registered.
int platform_registered_classes();
