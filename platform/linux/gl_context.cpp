// Device contexts, the pixel format, WGL rendering contexts and the buffer swap with frame pacing.
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/frame_pacing.h"
#include "platform/linux/fault_injection.h"
#include "platform/linux/platform_state.h"
#include "platform/linux/test_seam.h"

namespace {

std::vector<PlatformGLRC*>& contexts() {
    static std::vector<PlatformGLRC*> list;
    return list;
}

PlatformGLRC* find_context(HGLRC rc) {
    for (PlatformGLRC* c : contexts())
        if (c == rc) return c;
    return nullptr;
}

// The device context handle is the window's own record; valid while the window lives.
PlatformWindow* window_of(HDC dc) {
    for (PlatformWindow* w : platform_windows())
        if (&w->dc == dc) return w;
    return nullptr;
}

struct Pacing {
    bool swapIntervalAsked = false;  // vsync asked for once per process
    FrameRhythm rhythm;              // of frames paced here
    SwapWaitCheck check;             // whether vsync swaps really wait
};

Pacing& pacing() {
    static Pacing p;
    return p;
}

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Refresh period of the window's display.
int64_t display_period(SDL_Window* window) {
    int rate = 0;
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0) rate = mode.refresh_rate;
    return refresh_period(rate);
}

// Without vertical sync, frames are held back to the display's refresh rate.
void wait_for_next_frame(SDL_Window* window) {
    const int64_t wait = frame_wait(pacing().rhythm, now_ns(), display_period(window));
    if (wait > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

// Swaps with vertical sync that come well faster than the refresh rate turn own pacing on.
void check_vsync_works(SDL_Window* window) {
    if (swaps_do_not_wait(pacing().check, now_ns(), display_period(window))) seam_set_vsync(false);
}

}  // namespace

int platform_live_contexts() { return static_cast<int>(contexts().size()); }

HDC GetDC(HWND window) {
    if (fault_should_fail("GetDC")) return nullptr;
    PlatformWindow* w = platform_find_window(window);
    if (w == nullptr) return nullptr;  // the screen's device context is not offered
    w->dc.taken++;
    return &w->dc;
}

int ReleaseDC(HWND window, HDC dc) {
    if (fault_should_fail("ReleaseDC")) return 0;
    PlatformWindow* w = window_of(dc);
    if (w == nullptr || w != window || w->dc.taken == 0) return 0;
    w->dc.taken--;
    return 1;
}

int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) {
    if (fault_should_fail("ChoosePixelFormat")) return 0;
    if (window_of(dc) == nullptr || pfd == nullptr) return 0;
    // One format is offered: double-buffered RGBA with depth, drawn by OpenGL into the window.
    const DWORD offered = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    if ((pfd->dwFlags & ~offered) != 0 || pfd->iPixelType != PFD_TYPE_RGBA) return 0;
    return 1;
}

BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) {
    if (fault_should_fail("SetPixelFormat")) return FALSE;
    PlatformWindow* w = window_of(dc);
    if (w == nullptr || format != 1) return FALSE;
    // As on Windows, a window's pixel format is set once.
    if (w->dc.pixelFormat != 0 && w->dc.pixelFormat != format) return FALSE;
    w->dc.pixelFormat = format;
    return TRUE;
}

HGLRC wglCreateContext(HDC dc) {
    if (fault_should_fail("wglCreateContext")) return nullptr;
    PlatformWindow* w = window_of(dc);
    if (w == nullptr || w->dc.pixelFormat == 0) return nullptr;
    // SDL makes a new context current; wglCreateContext does not, so the old one is put back.
    SDL_Window* oldWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext oldContext = SDL_GL_GetCurrentContext();
    SDL_GLContext context = SDL_GL_CreateContext(w->sdl);
    SDL_GL_MakeCurrent(oldWindow, oldContext);
    if (context == nullptr) return nullptr;
    PlatformGLRC* rc = new PlatformGLRC{context, w};
    contexts().push_back(rc);
    return rc;
}

BOOL wglMakeCurrent(HDC dc, HGLRC rc) {
    if (fault_should_fail("wglMakeCurrent")) return FALSE;
    if (rc == nullptr) {
        if (SDL_GL_GetCurrentContext() != nullptr) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
        return TRUE;
    }
    PlatformWindow* w = window_of(dc);
    PlatformGLRC* c = find_context(rc);
    if (w == nullptr || c == nullptr || c->window != w) return FALSE;
    if (SDL_GL_MakeCurrent(w->sdl, c->context) != 0) return FALSE;
    Pacing& p = pacing();
    if (!p.swapIntervalAsked) {
        p.swapIntervalAsked = true;
        bool vsync = !seam_pacing_off() && SDL_GL_SetSwapInterval(1) == 0;
        if (!vsync) SDL_GL_SetSwapInterval(0);
        seam_set_vsync(vsync);
    }
    return TRUE;
}

BOOL wglDeleteContext(HGLRC rc) {
    if (fault_should_fail("wglDeleteContext")) return FALSE;
    PlatformGLRC* c = find_context(rc);
    if (c == nullptr) return FALSE;
    if (SDL_GL_GetCurrentContext() == c->context) SDL_GL_MakeCurrent(SDL_GL_GetCurrentWindow(), nullptr);
    SDL_GL_DeleteContext(c->context);
    contexts().erase(std::find(contexts().begin(), contexts().end(), c));
    delete c;
    return TRUE;
}

BOOL SwapBuffers(HDC dc) {
    PlatformWindow* w = window_of(dc);
    if (w == nullptr) return FALSE;
    bool drawable = SDL_GL_GetCurrentWindow() == w->sdl && SDL_GL_GetCurrentContext() != nullptr;
    if (drawable) {
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(w->sdl, &width, &height);
        seam_before_swap(width, height);
        SDL_GL_SwapWindow(w->sdl);
    }
    // A hidden or minimised window is not synchronised to the display even with vsync.
    bool unseen = (SDL_GetWindowFlags(w->sdl) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0;
    if (seam_vsync_active() && !unseen) check_vsync_works(w->sdl);
    if ((!seam_vsync_active() || unseen) && !seam_pacing_off()) wait_for_next_frame(w->sdl);
    seam_after_swap();
    return drawable ? TRUE : FALSE;
}
