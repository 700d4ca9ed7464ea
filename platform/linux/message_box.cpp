// MessageBox: the caption and text always to standard error, and SDL's dialog when there is a display.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/linux/platform_state.h"
#include "platform/linux/test_seam.h"

namespace {

bool display_present() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

Uint32 dialog_kind(UINT type) {
    switch (type & 0xF0) {
        case MB_ICONHAND: return SDL_MESSAGEBOX_ERROR;
        case MB_ICONEXCLAMATION: return SDL_MESSAGEBOX_WARNING;
        default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const char* shownText = text != nullptr ? text : "";
    // Windows shows "Error" when no caption is given.
    const char* shownCaption = caption != nullptr ? caption : "Error";
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
    std::fflush(stderr);
    seam_record_box(shownCaption, shownText, type);
    if (!seam_boxes_silent() && display_present()) {
        PlatformWindow* parent = platform_find_window(owner);
        SDL_ShowSimpleMessageBox(dialog_kind(type), shownCaption, shownText, parent != nullptr ? parent->sdl : nullptr);
    }
    return IDOK;
}
