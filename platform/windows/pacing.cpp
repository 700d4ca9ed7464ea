// Vertical sync on Windows through the WGL swap-control extension where the driver offers it,
// and SwapBuffers paced to the display's refresh where swaps do not wait: no extension, or a
// driver (wine's among them) that accepts the swap interval and still swaps at once.
#include "platform/pacing.h"

#include "platform/frame_pacing.h"
#include "platform/gl.h"
#include "platform/windows/wgl_extensions.h"

// Here SwapBuffers is the system's own call.
#undef SwapBuffers

namespace {

typedef BOOL(WINAPI* SwapIntervalProc)(int interval);

// The window thread's pacing: one rendering context at a time, as in the intro.
struct WindowsPacing {
    bool vsync = false;      // a swap interval of 1 was accepted
    bool selfPaced = false;  // the swaps were seen not to wait
    int64_t period = 0;      // refresh period of the display, once known
    FrameRhythm rhythm;      // of frames paced here
    SwapWaitCheck check;     // whether vsync swaps really wait
} pacing;

int64_t now_ns() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    const int64_t seconds = count.QuadPart / frequency.QuadPart;
    const int64_t rest = count.QuadPart % frequency.QuadPart;
    return seconds * 1000000000LL + rest * 1000000000LL / frequency.QuadPart;
}

// The primary display's refresh period; 0 and 1 mean "the hardware's default", i.e. unknown.
int64_t display_period() {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    int rate = 0;
    if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode)) rate = static_cast<int>(mode.dmDisplayFrequency);
    return refresh_period(rate);
}

// Sleep keeps to the system timer, 15.6 ms by default: the timer is set to 1 ms once, whole
// milliseconds but the last are slept, and the rest is waited out on the performance counter.
void wait_ns(int64_t wait) {
    if (wait <= 0) return;
    static const bool fineTimer = timeBeginPeriod(1) == TIMERR_NOERROR;
    (void)fineTimer;
    const int64_t until = now_ns() + wait;
    for (int64_t left = wait; left > 0; left = until - now_ns()) Sleep(left > 2000000 ? static_cast<DWORD>(left / 1000000 - 1) : 0);
}

}  // namespace

void requestVerticalSync() {
    if (wglGetCurrentContext() == nullptr) return;
    if (!wglExtensionOffered("WGL_EXT_swap_control")) return;
    const SwapIntervalProc swapInterval =
        reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
    if (swapInterval != nullptr && swapInterval(1)) pacing.vsync = true;
}

BOOL pacedSwapBuffers(HDC dc) {
    const BOOL shown = SwapBuffers(dc);
    WindowsPacing& p = pacing;
    if (p.period == 0) p.period = display_period();
    const int64_t now = now_ns();
    // A minimised or hidden window is not held to the display even with vertical sync.
    const HWND window = WindowFromDC(dc);
    const bool unseen = window == nullptr || IsIconic(window) || !IsWindowVisible(window);
    if (p.vsync && !p.selfPaced && !unseen) p.selfPaced = swaps_do_not_wait(p.check, now, p.period);
    if (!p.vsync || p.selfPaced || unseen) wait_ns(frame_wait(p.rhythm, now, p.period));
    return shown;
}
