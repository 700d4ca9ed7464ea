// The Linux window layer keeps the Win32 rules the shell relies on.
#include "window_test_support.h"

namespace {

// Every message the recording window procedure sees, in order; tests clear it before the part they
// check.
std::vector<MSG> received;

// Each message is recorded and then handed to DefWindowProcA, so default handling still runs and
// the messages it produces are recorded as well.
LRESULT CALLBACK recordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received.push_back(MSG{window, message, wParam, lParam, 0, {0, 0}});
    return DefWindowProcA(window, message, wParam, lParam);
}

class PlatformWindowRules : public ::testing::Test {
protected:
    HWND window = nullptr;

    void SetUp() override {
        ASSERT_TRUE(seam_configure("nobox;nopace"));
        fault_inject("");
        received.clear();
        WNDCLASSA wc = {};
        // CS_OWNDC gives the window one device context of its own, which
        // DeviceContextAndPixelFormat depends on.
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = recordingProc;
        wc.lpszClassName = "Recorder";
        ASSERT_NE(RegisterClassA(&wc), 0);
        window = CreateWindowExA(0, "Recorder", "rules", WS_BORDER, 10, 20, 300, 200, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        // Some tests destroy the window themselves; platform_find_window returns null once it is
        // gone, so only a live window is destroyed here.
        if (platform_find_window(window) != nullptr) DestroyWindow(window);
        UnregisterClassA("Recorder", GetModuleHandleA(nullptr));
    }

    // Asks for a double-buffered RGBA OpenGL format with 16 colour bits and 16 depth bits.
    static PIXELFORMATDESCRIPTOR request() {
        PIXELFORMATDESCRIPTOR pfd = {};
        pfd.nSize = sizeof pfd;
        pfd.nVersion = 1;
        pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
        pfd.iPixelType = PFD_TYPE_RGBA;
        pfd.cColorBits = 16;
        pfd.cDepthBits = 16;
        return pfd;
    }
};

TEST_F(PlatformWindowRules, CreationSendsTheClientSizeBeforeReturning) {
    ASSERT_FALSE(received.empty());
    // CreateWindowExA sends WM_SIZE before it returns, and it is the last message received; lParam
    // holds the client width in its low word and the height in its high word.
    const MSG& size = received.back();
    EXPECT_EQ(size.message, UINT(WM_SIZE));
    EXPECT_EQ(size.hwnd, window);
    EXPECT_EQ(LOWORD(size.lParam), 300);
    EXPECT_EQ(HIWORD(size.lParam), 200);
    received.clear();
    ShowWindow(window, SW_SHOW);
    ASSERT_FALSE(received.empty());
    // ShowWindow then sends WM_ACTIVATE first, with WA_ACTIVE in the low word and 0 in the high
    // word, so the window is not minimised.
    EXPECT_EQ(received.front().message, UINT(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(received.front().wParam), WA_ACTIVE);
    EXPECT_EQ(HIWORD(received.front().wParam), 0);
}

TEST_F(PlatformWindowRules, ClassesAreUniqueAndStayWhileAWindowUsesThem) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "RECORDER";  // names compare without regard to case
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    // The class cannot be unregistered while a window uses it. After DestroyWindow it unregisters
    // exactly once, and a second DestroyWindow or unregister fails.
    EXPECT_FALSE(UnregisterClassA("Recorder", GetModuleHandleA(nullptr)));
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_TRUE(DestroyWindow(window));
    EXPECT_FALSE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA("Recorder", GetModuleHandleA(nullptr)));
    EXPECT_FALSE(UnregisterClassA("Recorder", GetModuleHandleA(nullptr)));
}

TEST_F(PlatformWindowRules, DeviceContextAndPixelFormat) {
    HDC dc = GetDC(window);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDC(window), dc) << "a CS_OWNDC window has one device context";
    // Two GetDC calls return one handle but count as two takes. Each ReleaseDC on the owning
    // window returns 1 until the count reaches zero, and the third returns 0.
    EXPECT_EQ(seam_taken_device_contexts(), 2);
    EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context before the pixel format is set";
    PIXELFORMATDESCRIPTOR pfd = request();
    const int format = ChoosePixelFormat(dc, &pfd);
    ASSERT_NE(format, 0);
    EXPECT_EQ(ChoosePixelFormat(dc, nullptr), 0);
    EXPECT_TRUE(SetPixelFormat(dc, format, &pfd));
    // A second SetPixelFormat on the same device context is refused, even with another format
    // number.
    EXPECT_FALSE(SetPixelFormat(dc, format + 1, &pfd)) << "the format is set once";
    HGLRC rc = wglCreateContext(dc);
    ASSERT_NE(rc, nullptr);
    EXPECT_TRUE(wglMakeCurrent(dc, rc));
    EXPECT_TRUE(SwapBuffers(dc));
    EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    EXPECT_TRUE(wglDeleteContext(rc));
    EXPECT_FALSE(wglDeleteContext(rc));
    // Releasing with a null window returns 0 and leaves the count unchanged, which is why two more
    // releases still succeed below.
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0) << "the device context belongs to its window";
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
    EXPECT_EQ(ReleaseDC(window, dc), 0);
    EXPECT_EQ(seam_taken_device_contexts(), 0);
}

TEST_F(PlatformWindowRules, DefaultHandlingOfCloseRequests) {
    // Alt+F4 becomes the system menu's Close, which becomes WM_CLOSE, which destroys the window.
    received.clear();
    DefWindowProcA(window, WM_SYSKEYDOWN, VK_F4, 1 | (LPARAM(1) << 29));
    std::vector<UINT> messages;
    for (const MSG& m : received) messages.push_back(m.message);
    EXPECT_EQ(messages, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    // After WM_DESTROY the window is no longer found.
    EXPECT_EQ(platform_find_window(window), nullptr);
}

TEST_F(PlatformWindowRules, F4WithoutAltIsNoCloseRequest) {
    received.clear();
    // Neither a WM_SYSKEYDOWN F4 without bit 29 nor a plain WM_KEYDOWN F4 with it starts the
    // chain. Nothing is recorded and the window survives.
    DefWindowProcA(window, WM_SYSKEYDOWN, VK_F4, 1);
    DefWindowProcA(window, WM_KEYDOWN, VK_F4, 1 | (LPARAM(1) << 29));
    EXPECT_TRUE(received.empty());
    EXPECT_NE(platform_find_window(window), nullptr);
}

}  // namespace
