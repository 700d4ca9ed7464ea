// The window, its pixel format and rendering context, their release, and the window procedure.
#include "shell/window.h"

#include "platform/pacing.h"
#include "render/scene.h"
#include "shell/shell_state.h"

// Builds the one window with its OpenGL context and tears it down, keeping every handle in these
// globals. createMainWindow registers the class, creates the window, takes its device context,
// picks and sets a pixel format, then creates the rendering context and makes it current before
// showing the window and setting up the scene. Every failure after registration goes through
// failCreation, which hands the partial state to destroyMainWindow. destroyMainWindow releases the
// pieces in reverse order of creation. mainWindowProc keeps keys and windowActive current and
// passes new client sizes to resizeScene.
HINSTANCE instanceHandle = nullptr;
HWND windowHandle = nullptr;
HDC deviceContext = nullptr;
HGLRC renderingContext = nullptr;
// Starts at 1, so the window counts as active before any WM_ACTIVATE arrives.
uint8_t windowActive = 1;

namespace {

const char* const WINDOW_CLASS = "OpenGL";

void showCreationError(const char* text) { MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_ICONEXCLAMATION); }

void showReleaseError(const char* text) { MessageBoxA(nullptr, text, "SHUTDOWN ERROR", MB_OK | MB_ICONINFORMATION); }

// Tears down what was built so far, then reports the step that failed.
bool failCreation(const char* text) {
    // Handles still null are skipped by destroyMainWindow, so this works from any failing step;
    // the class it always unregisters is registered by then.
    destroyMainWindow();
    showCreationError(text);
    return false;
}

}  // namespace

bool createMainWindow(const char* title, int32_t left, int32_t top, int32_t right, int32_t bottom, int colourBits) {
    // The outer size handed to CreateWindowExA, e.g. left 0 and right 640 give 640.
    const int32_t width = right - left;
    const int32_t height = bottom - top;

    instanceHandle = GetModuleHandleA(nullptr);
    WNDCLASSA windowClass = {};
    // CS_OWNDC gives the window its own device context, so the one from GetDC keeps its pixel
    // format for the window's lifetime.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instanceHandle;
    windowClass.hIcon = LoadIconA(instanceHandle, "test_icon");
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = WINDOW_CLASS;
    if (RegisterClassA(&windowClass) == 0) {
        // Nothing has been built yet, so there is nothing to tear down.
        showCreationError("Failed To Register The Window Class.");
        return false;
    }

    const DWORD exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
    const DWORD style = WS_BORDER | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

    windowHandle = CreateWindowExA(exStyle, WINDOW_CLASS, title, style, left, top, width, height, nullptr, nullptr,
                                   instanceHandle, nullptr);
    if (windowHandle == nullptr) return failCreation("Window Creation Error.");

    deviceContext = GetDC(windowHandle);
    if (deviceContext == nullptr) return failCreation("Can't Create A GL Device Context.");

    PIXELFORMATDESCRIPTOR pixelFormatRequest = {};
    pixelFormatRequest.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    pixelFormatRequest.nVersion = 1;
    pixelFormatRequest.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixelFormatRequest.iPixelType = PFD_TYPE_RGBA;
    pixelFormatRequest.cColorBits = static_cast<BYTE>(colourBits);
    // Only the colour depth follows colourBits; the depth buffer is always 16 bits.
    pixelFormatRequest.cDepthBits = 16;
    pixelFormatRequest.iLayerType = PFD_MAIN_PLANE;
    // Returns the index of the closest format the driver offers, or 0 when none fits.
    const int pixelFormat = ChoosePixelFormat(deviceContext, &pixelFormatRequest);
    if (pixelFormat == 0) return failCreation("Can't Find A Suitable PixelFormat.");
    if (!SetPixelFormat(deviceContext, pixelFormat, &pixelFormatRequest)) return failCreation("Can't Set The PixelFormat.");

    renderingContext = wglCreateContext(deviceContext);
    if (renderingContext == nullptr) return failCreation("Can't Create A GL Rendering Context.");
    if (!wglMakeCurrent(deviceContext, renderingContext)) return failCreation("Can't Activate The GL Rendering Context.");
    // One frame per display refresh where the driver offers it: the animation advances per frame.
    requestVerticalSync();

    ShowWindow(windowHandle, SW_SHOW);
    SetForegroundWindow(windowHandle);
    SetFocus(windowHandle);
    // deliberate: the outer size, not the client size. The WM_SIZE of the window's creation came
    // before this and no other arrives unless the window is resized, so the outer size stays.
    resizeScene(width, height);
    if (!initScene()) return failCreation("Initialization Failed.");
    return true;
}

void destroyMainWindow() {
    if (renderingContext != nullptr) {
        // The context is made not current before it is deleted.
        if (!wglMakeCurrent(nullptr, nullptr)) showReleaseError("Release Of DC And RC Failed.");
        if (!wglDeleteContext(renderingContext)) showReleaseError("Release Rendering Context Failed.");
        renderingContext = nullptr;
    }
    // ReleaseDC needs the window, so it runs before DestroyWindow.
    if (deviceContext != nullptr && !ReleaseDC(windowHandle, deviceContext)) {
        showReleaseError("Release Device Context Failed.");
        deviceContext = nullptr;
    }
    if (windowHandle != nullptr && !DestroyWindow(windowHandle)) {
        showReleaseError("Could Not Release hWnd.");
        windowHandle = nullptr;
    }
    // A class cannot be unregistered while a window of it exists, so this comes last.
    if (!UnregisterClassA(WINDOW_CLASS, instanceHandle)) {
        showReleaseError("Could Not Unregister Class.");
        instanceHandle = nullptr;
    }
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            // A nonzero high word means the window is minimised.
            windowActive = HIWORD(wParam) == 0 ? 1 : 0;
            return 0;
        case WM_SYSCOMMAND:
            // Returning 0 refuses the screen saver and monitor power-off while the window runs.
            if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
            break;
        case WM_CLOSE:
            // Posts WM_QUIT instead of letting DefWindowProcA destroy the window, leaving the
            // teardown to destroyMainWindow.
            PostQuitMessage(0);
            return 0;
        case WM_KEYDOWN:
            // The flags cover codes 0..255 only; anything larger is ignored.
            if (wParam < 256) keys[wParam] = 1;
            return 0;
        case WM_KEYUP:
            if (wParam < 256) keys[wParam] = 0;
            return 0;
        case WM_SIZE:
            // The low and high words are the new client width and height.
            resizeScene(LOWORD(lParam), HIWORD(lParam));
            return 0;
        default:
            break;
    }
    // Other messages, including the remaining system commands, get the default handling.
    return DefWindowProcA(window, message, wParam, lParam);
}
