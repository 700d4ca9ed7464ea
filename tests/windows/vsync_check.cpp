// Vertical sync on a real WGL context: the extension-list matching, requestVerticalSync without a
// context, and with one: where WGL_EXT_swap_control is offered the swap interval must be 1
// afterwards; then swaps come at about the refresh rate, whether the driver's swaps wait or not.
// Prints PASS/FAIL lines and the swap rates seen; exit code 0 when all passed.
#include <chrono>
#include <cstdio>

#include "platform/gl.h"
#include "platform/pacing.h"
#include "platform/windows/wgl_extensions.h"

namespace {

// Pointer types for the two extension functions, fetched with wglGetProcAddress once a context is
// current; WINAPI matches the calling convention of the driver's entry points.
typedef BOOL(WINAPI* SwapIntervalProc)(int interval);
typedef int(WINAPI* GetSwapIntervalProc)();

// Counts failed checks. A failure does not stop the run, and main returns 1 at the end when this
// is nonzero.
int failures = 0;

void check(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what);
    if (!ok) failures++;
}

// A name must match a whole space-separated entry, so the suffixed "_tear" name and the
// "X"-prefixed one must not count. A trailing space, an empty list, a null list and an empty name
// each have a fixed expected answer.
void checkExtensionLists() {
    struct Case {
        const char* list;
        const char* name;
        bool listed;
    };
    const Case cases[] = {
        {"WGL_EXT_swap_control", "WGL_EXT_swap_control", true},
        {"WGL_ARB_pixel_format WGL_EXT_swap_control WGL_ARB_multisample", "WGL_EXT_swap_control", true},
        {"WGL_EXT_swap_control_tear", "WGL_EXT_swap_control", false},
        {"WGL_EXT_swap_control_tear WGL_EXT_swap_control ", "WGL_EXT_swap_control", true},
        {"XWGL_EXT_swap_control", "WGL_EXT_swap_control", false},
        {"", "WGL_EXT_swap_control", false},
        {nullptr, "WGL_EXT_swap_control", false},
        {"WGL_EXT_swap_control", "", false},
    };
    bool all = true;
    for (const Case& c : cases) {
        if (extensionListed(c.list, c.name) != c.listed) {
            // A null list is printed as "(null)" because passing nullptr to %s is undefined.
            std::printf("  list \"%s\", name \"%s\": expected %d\n", c.list ? c.list : "(null)", c.name, c.listed);
            all = false;
        }
    }
    check(all, "extension names are matched as whole entries of the list");
}

HWND makeWindow() {
    WNDCLASSA windowClass = {};
    // CS_OWNDC gives the window its own device context, so the pixel format set on the DC below
    // stays with the DC used for wglMakeCurrent and SwapBuffers.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "VsyncCheck";
    // A null window makes main skip every later step and report the failed context check.
    if (RegisterClassA(&windowClass) == 0) return nullptr;
    return CreateWindowExA(0, "VsyncCheck", "vsync check", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 240,
                           nullptr, nullptr, windowClass.hInstance, nullptr);
}

}  // namespace

int main() {
    checkExtensionLists();

    // Called while no context is current, where it must simply return; wglExtensionOffered must
    // then answer false.
    requestVerticalSync();
    check(!wglExtensionOffered("WGL_EXT_swap_control"), "without a current context nothing is looked up");

    HWND window = makeWindow();
    HDC dc = window ? GetDC(window) : nullptr;
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    // ChoosePixelFormat returns the closest format the driver offers, not necessarily 16-bit
    // colour and depth exactly.
    pfd.cColorBits = 16;
    pfd.cDepthBits = 16;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = dc ? ChoosePixelFormat(dc, &pfd) : 0;
    HGLRC context = format && SetPixelFormat(dc, format, &pfd) ? wglCreateContext(dc) : nullptr;
    // Without a current context there is no renderer string and no extension functions, so the run
    // ends here with exit code 1.
    if (context == nullptr || !wglMakeCurrent(dc, context)) {
        check(false, "a window with a WGL context could be made");
        return 1;
    }

    const bool offered = wglExtensionOffered("WGL_EXT_swap_control");
    std::printf("WGL_EXT_swap_control %s (renderer %s)\n", offered ? "offered" : "not offered",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    if (offered) {
        const SwapIntervalProc setInterval =
            reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void*>(wglGetProcAddress("wglSwapIntervalEXT")));
        const GetSwapIntervalProc getInterval =
            reinterpret_cast<GetSwapIntervalProc>(reinterpret_cast<void*>(wglGetProcAddress("wglGetSwapIntervalEXT")));
        check(setInterval != nullptr && getInterval != nullptr, "the offered extension has its two functions");
        if (setInterval != nullptr && getInterval != nullptr) {
            // Setting 0 first means the check below can only pass if requestVerticalSync itself
            // set the interval to 1.
            setInterval(0);
            requestVerticalSync();
            check(getInterval() == 1, "requestVerticalSync sets the swap interval to 1");
        }
    } else {
        // Without the extension, there is nothing to verify beyond the call returning.
        requestVerticalSync();
        check(true, "requestVerticalSync returns where the extension is not offered");
    }

    // The first swaps show whether they wait for the display; from then on SwapBuffers holds
    // them to its refresh rate, waiting itself where the driver does not (wine accepts the swap
    // interval and swaps at once).
    double rates[2] = {0, 0};
    // Two batches of 120 swaps are timed; only the second batch is checked, since the first shows
    // how the first swaps behave.
    for (double& rate : rates) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 120; ++i) {
            // The clear colour alternates between black and blue from one frame to the next.
            glClearColor(0.0f, 0.0f, (float)(i % 2), 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            SwapBuffers(dc);
        }
        // Swaps per second: 120 swaps in 2.0 s give 60.
        rate = 120 / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    // The result is not checked, because the refresh rate is only printed and never compared.
    EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode);
    std::printf("display refresh %lu Hz; swaps per second: %.0f over the first 120, %.0f over the next 120\n",
                (unsigned long)mode.dmDisplayFrequency, rates[0], rates[1]);
    // The bounds are fixed around 60 Hz and not taken from the refresh rate above: 60 swaps per
    // second pass, while unthrottled swaps at hundreds per second fail.
    check(rates[1] > 45 && rates[1] < 75, "after the first swaps SwapBuffers keeps to about 60 frames per second");

    // The context is made not current before it is deleted, and the DC is released before the
    // window is destroyed.
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return failures == 0 ? 0 : 1;
}
