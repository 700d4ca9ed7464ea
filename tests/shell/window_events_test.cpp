// Events of the window system reach the window procedure as Windows would send them.
// gtest (through the support header) before Xlib: Xlib's macros (None, Bool) break gtest's headers.
#include "window_test_support.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "shell/main_loop.h"
#include "shell/shell_state.h"

namespace {

class WindowEvents : public ::testing::Test {
protected:
    // Faults are cleared before the window is made, so a fault left by an earlier test cannot fail
    // creation. Keys are zeroed so that no flag from before can pass a check here. The last drain
    // takes whatever creating the window queued, so each test sees only the events it pushes.
    void SetUp() override {
        ASSERT_TRUE(seam_configure("nobox;nopace"));
        fault_inject("");
        std::memset(keys, 0, sizeof keys);
        ASSERT_TRUE(createMainWindow(WINDOW_TITLE, 192, 144, 832, 624, 16));
        drain();
    }
    void TearDown() override {
        // Destroying the window can leave things behind after a failure, so releaseLeftovers
        // clears them too. This lets the next test create its window again.
        destroyMainWindow();
        releaseLeftovers();
    }

    // Takes every message the way the main loop does; true when WM_QUIT was among them.
    static bool drain() {
        bool quit = false;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // WM_QUIT is only noted and the loop goes on, so one drain both delivers the events
            // and reports a close.
            if (msg.message == WM_QUIT) {
                quit = true;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return quit;
    }

    // The event is only queued in SDL. The test's next drain is what turns it into messages for
    // the window procedure.
    static void pushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = windowHandle->sdlId;
        e.window.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }

    // The pressed or released state follows the type. A nonzero repeat marks an auto-repeated
    // press.
    static void pushKey(Uint32 type, SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = windowHandle->sdlId;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
};

TEST_F(WindowEvents, MinimiseAndRestoreFollowTheWindowState) {
    // The sequence shows that only minimise and restore move windowActive. Focus loss leaves it at
    // 0 while minimised and at 1 while restored.
    pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    drain();
    EXPECT_EQ(windowActive, 0);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    drain();
    EXPECT_EQ(windowActive, 0);
    pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    drain();
    EXPECT_EQ(windowActive, 1);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    drain();
    EXPECT_EQ(windowActive, 1) << "losing the focus is not being minimised";
}

TEST_F(WindowEvents, CloseFromTheWindowManagerEndsTheLoop) {
    pushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    // drain reports true because WM_QUIT was posted, yet the window is still alive.
    EXPECT_TRUE(drain());
    EXPECT_EQ(seam_live_windows(), 1) << "the window stays until the shell destroys it";
}

TEST_F(WindowEvents, KeysAndAutoRepeatSetFlagsAndAltF4Closes) {
    pushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 0);
    EXPECT_FALSE(drain());
    EXPECT_EQ(keys[VK_SPACE], 1);
    keys[VK_SPACE] = 0;  // as the main loop does when it accepts Space
    pushKey(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 1);
    drain();
    EXPECT_EQ(keys[VK_SPACE], 1) << "auto-repeat sets the flag again";
    pushKey(SDL_KEYUP, SDLK_SPACE, KMOD_NONE, 0);
    drain();
    EXPECT_EQ(keys[VK_SPACE], 0);
    // With Alt held, M arrives with KMOD_LALT and is not recorded. F4 with Alt posts the quit.
    pushKey(SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, 0);
    pushKey(SDL_KEYDOWN, SDLK_m, KMOD_LALT, 0);
    EXPECT_FALSE(drain());
    EXPECT_EQ(keys['M'], 0) << "Alt+M is a system key";
    pushKey(SDL_KEYDOWN, SDLK_F4, KMOD_LALT, 0);
    EXPECT_TRUE(drain());
}

// A key held while another window takes the focus keeps its flag: its release goes elsewhere.
TEST_F(WindowEvents, AKeyHeldWhileAnotherWindowTakesTheFocusStaysSet) {
    // A second connection to the X server makes a window that can take the keyboard focus from the
    // test's window.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    XMapWindow(display, other);
    XSync(display, False);
    // Takes messages until the condition holds, for up to five seconds.
    auto settleUntil = [](bool (*condition)()) {
        for (int i = 0; i < 250 && !condition(); i++) {
            drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // A final drain takes the messages that arrived during the last sleep before the condition
        // is checked.
        drain();
        return condition();
    };
    // Drains for about 300 ms with no condition. It is used where the expected outcome is that
    // nothing changes.
    auto settle = [] {
        for (int i = 0; i < 10; i++) {
            drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    };
    ASSERT_TRUE(settleUntil([] { return SDL_GetKeyboardFocus() == windowHandle->sdl; }));
    // xdotool makes the X server send a real key press, so it reaches the window through SDL like
    // any other key.
    ASSERT_EQ(std::system("xdotool keydown a"), 0);
    EXPECT_TRUE(settleUntil([] { return keys['A'] == 1; }));
    // XSync makes sure the server has handled the focus change before waiting for SDL to notice
    // it.
    XSetInputFocus(display, other, RevertToParent, CurrentTime);
    XSync(display, False);
    ASSERT_TRUE(settleUntil([] { return SDL_GetKeyboardFocus() == nullptr; })) << "the focus did not move";
    settle();
    EXPECT_EQ(keys['A'], 1) << "focus loss released the key";
    // The release goes to the other window, so the flag for A stays at 1.
    ASSERT_EQ(std::system("xdotool keyup a"), 0);
    settle();
    EXPECT_EQ(keys['A'], 1);
    XDestroyWindow(display, other);
    XCloseDisplay(display);
}

}  // namespace
