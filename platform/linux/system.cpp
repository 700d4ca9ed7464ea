// Module handle, screen metrics, icons and cursors.
#include <SDL2/SDL.h>

#include <utility>
#include <vector>

#include "platform/linux/icon_decoder.h"
#include "platform/linux/platform_state.h"

struct PlatformModule {
    int unused;  // the executable itself; there are no other modules
};

struct PlatformCursor {
    int shape;  // system cursor id (IDC_*)
};

HMODULE GetModuleHandleA(LPCSTR name) {
    static PlatformModule self{0};
    return name == nullptr ? &self : nullptr;
}

int GetSystemMetrics(int index) {
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) return 0;
    if (!platform_video_ready()) return 0;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
    return index == SM_CXSCREEN ? mode.w : mode.h;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (name == nullptr) return nullptr;
    // System icons (instance null, IDI_*) exist and have no picture of our own.
    if (instance == nullptr || IS_INTRESOURCE(name)) {
        if (instance != nullptr || !IS_INTRESOURCE(name)) return nullptr;
        static PlatformIcon systemIcon{nullptr};
        return &systemIcon;
    }
    HRSRC found = FindResourceA(instance, name, "ICON");
    if (found == nullptr) return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(instance, found)));
    // Icons are shared and live as long as the process, as on Windows: the same bytes give
    // the same handle. An icon whose layout is not read here still gives a handle; the
    // window then keeps the default picture.
    static std::vector<std::pair<const uint8_t*, PlatformIcon*>>& loaded =
        *new std::vector<std::pair<const uint8_t*, PlatformIcon*>>();
    for (const auto& icon : loaded)
        if (icon.first == bytes) return icon.second;
    loaded.push_back({bytes, new PlatformIcon{decode_icon(bytes, SizeofResource(instance, found))}});
    return loaded.back().second;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    // Only the system cursors exist; the window's cursor is SDL's default arrow.
    if (instance != nullptr || name == nullptr || !IS_INTRESOURCE(name)) return nullptr;
    static PlatformCursor arrow{32512};
    return name == IDC_ARROW ? &arrow : nullptr;
}
