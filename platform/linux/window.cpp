// Window classes and windows over SDL2: RegisterClass, CreateWindowEx, ShowWindow, DestroyWindow.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>

#include "platform/linux/fault_injection.h"
#include "platform/linux/platform_state.h"
#include "platform/linux/quit_requests.h"
#include "platform/linux/test_seam.h"

namespace {

struct WindowClass {
    std::string name;  // class name; compared without regard to case, as on Windows
    WNDCLASSA fields;  // as registered (the name pointer is not kept)
};

std::vector<WindowClass>& classes() {
    static std::vector<WindowClass> list;
    return list;
}

WindowClass* find_class(LPCSTR name) {
    if (name == nullptr || IS_INTRESOURCE(name)) return nullptr;
    for (WindowClass& c : classes())
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return nullptr;
}

// X11 has a per-window class hint (WM_CLASS); SDL sets it from the program name, so the
// registered class name is put there instead. libX11 is already loaded by SDL's X11 driver.
void set_x11_class(SDL_Window* window, const std::string& className) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    typedef int (*SetClassHint)(Display*, Window, XClassHint*);
    SetClassHint setClassHint = reinterpret_cast<SetClassHint>(dlsym(x11, "XSetClassHint"));
    if (setClassHint != nullptr) {
        std::string name = className;
        XClassHint hint{&name[0], &name[0]};
        setClassHint(info.info.x11.display, info.info.x11.window, &hint);
    }
    dlclose(x11);
}

}  // namespace

bool platform_video_ready() {
    // Tried once: a display that is not there at start does not come later.
    static bool tried = false;
    static bool ready = false;
    if (tried) return ready;
    tried = true;
    quit_requests_configure_sdl();
    // SDL keeps the screen saver off while the window exists, as the window procedure does on
    // Windows by refusing SC_SCREENSAVE and SC_MONITORPOWER.
    // Only a real display: without one SDL would fall back to an invisible off-screen window
    // that nobody could see or close. SDL_VIDEODRIVER still chooses when it is set.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "x11,wayland", SDL_HINT_DEFAULT);
    ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!ready) std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    // Characters come from TranslateMessage, not from SDL's text input.
    if (ready) SDL_StopTextInput();
    return ready;
}

std::vector<PlatformWindow*>& platform_windows() {
    static std::vector<PlatformWindow*> list;
    return list;
}

PlatformWindow* platform_find_window(HWND window) {
    for (PlatformWindow* w : platform_windows())
        if (w == window) return w;
    return nullptr;
}

PlatformWindow* platform_window_for_sdl_id(Uint32 id) {
    for (PlatformWindow* w : platform_windows())
        if (w->sdlId == id) return w;
    return platform_windows().size() == 1 ? platform_windows()[0] : nullptr;
}

int platform_registered_classes() { return static_cast<int>(classes().size()); }

LRESULT platform_send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PlatformWindow* w = platform_find_window(window);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(window, message, wParam, lParam);
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (fault_should_fail("RegisterClassA")) return 0;
    if (wc == nullptr || wc->lpfnWndProc == nullptr || wc->lpszClassName == nullptr ||
        IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == '\0')
        return 0;
    if (find_class(wc->lpszClassName) != nullptr) return 0;  // the class already exists
    classes().push_back({wc->lpszClassName, *wc});
    classes().back().fields.lpszClassName = nullptr;
    return static_cast<ATOM>(0xC000 + classes().size() - 1);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (fault_should_fail("UnregisterClassA")) return FALSE;
    WindowClass* c = find_class(className);
    if (c == nullptr) return FALSE;
    // As on Windows, a class cannot go while a window of it exists.
    for (PlatformWindow* w : platform_windows())
        if (strcasecmp(w->className.c_str(), c->name.c_str()) == 0) return FALSE;
    classes().erase(classes().begin() + (c - classes().data()));
    return TRUE;
}

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR title, DWORD, int x, int y, int width, int height,
                     HWND parent, HMENU, HINSTANCE, LPVOID) {
    if (fault_should_fail("CreateWindowExA")) return nullptr;
    WindowClass* c = find_class(className);
    if (c == nullptr || parent != nullptr || width <= 0 || height <= 0) return nullptr;
    if (!platform_video_ready()) return nullptr;
    // The window offers one pixel format, fixed when it is made: double-buffered RGB with a
    // depth buffer of at least 16 bits. The outer frame belongs to the window manager on X11,
    // so the SDL window (the client area) gets the whole size asked for.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_Window* sdl = SDL_CreateWindow(title != nullptr ? title : "", x, y, width, height,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (sdl == nullptr) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return nullptr;
    }
    set_x11_class(sdl, c->name);
    if (c->fields.hIcon != nullptr && c->fields.hIcon->image != nullptr) SDL_SetWindowIcon(sdl, c->fields.hIcon->image);
    PlatformWindow* w = new PlatformWindow{sdl, SDL_GetWindowID(sdl), c->fields.lpfnWndProc, c->name, {nullptr, 0, 0}, false};
    w->dc.window = w;
    platform_windows().push_back(w);
    quit_requests_watch_signals();
    quit_requests_window_exists(true);
    // Windows sends the first WM_SIZE from inside CreateWindowEx, before any rendering context.
    int clientWidth = 0, clientHeight = 0;
    SDL_GetWindowSize(sdl, &clientWidth, &clientHeight);
    platform_send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(clientWidth, clientHeight));
    return w;
}

BOOL DestroyWindow(HWND window) {
    if (fault_should_fail("DestroyWindow")) return FALSE;
    PlatformWindow* w = platform_find_window(window);
    if (w == nullptr) return FALSE;
    platform_send(w, WM_DESTROY, 0, 0);
    std::vector<PlatformWindow*>& list = platform_windows();
    list.erase(std::find(list.begin(), list.end(), w));
    quit_requests_window_exists(!list.empty());
    platform_forget_messages(w);
    SDL_DestroyWindow(w->sdl);
    delete w;
    return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
    PlatformWindow* w = platform_find_window(window);
    if (w == nullptr) return FALSE;
    bool wasVisible = (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) != 0;
    if (command == SW_HIDE) {
        SDL_HideWindow(w->sdl);
    } else {
        SDL_ShowWindow(w->sdl);
        // Showing a new window activates it.
        if (!wasVisible) platform_send(w, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window) {
    PlatformWindow* w = platform_find_window(window);
    if (w == nullptr) return FALSE;
    SDL_RaiseWindow(w->sdl);
    return TRUE;
}

HWND SetFocus(HWND window) {
    PlatformWindow* w = platform_find_window(window);
    if (w == nullptr) return nullptr;
    if (SDL_GetWindowFlags(w->sdl) & SDL_WINDOW_SHOWN) SDL_SetWindowInputFocus(w->sdl);
    return nullptr;  // no window of this program had the focus before
}
