// The window procedure: key flags within bounds, the minimised state, close and screen-saver requests.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/linux/test_seam.h"
#include "shell/shell_state.h"
#include "shell/window.h"

namespace {

class WindowProc : public ::testing::Test {
protected:
    void SetUp() override {
        // windowActive starts at 1 and the queue is emptied. Later checks then see only what the
        // test itself posted.
        ASSERT_TRUE(seam_configure("nobox"));
        std::memset(keys, 0, sizeof keys);
        windowActive = 1;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // Takes at most one message and is true only if that first message is WM_QUIT.
    static bool quitPosted() {
        MSG msg;
        return PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && msg.message == WM_QUIT;
    }
};

TEST_F(WindowProc, KeyDownAndUpSetAndClearFlags) {
    // The codes include both ends of the accepted range, 0 and 255.
    for (WPARAM code : {WPARAM(0), WPARAM(27), WPARAM(32), WPARAM(77), WPARAM(255)}) {
        EXPECT_EQ(mainWindowProc(nullptr, WM_KEYDOWN, code, 1), 0);
        EXPECT_EQ(keys[code], 1) << code;
        EXPECT_EQ(mainWindowProc(nullptr, WM_KEYUP, code, 1), 0);
        EXPECT_EQ(keys[code], 0) << code;
    }
}

TEST_F(WindowProc, CodesOfTwoHundredFiftySixAndMoreAreIgnored) {
    uint8_t before[256];
    for (WPARAM code : {WPARAM(256), WPARAM(256 + 32), WPARAM(0x10000), ~WPARAM(0)}) {
        std::memcpy(before, keys, sizeof keys);
        EXPECT_EQ(mainWindowProc(nullptr, WM_KEYDOWN, code, 1), 0);
        EXPECT_EQ(std::memcmp(before, keys, sizeof keys), 0) << code;
        // The low-byte alias is set beforehand, so a key-up must leave it alone. For example, 256
        // + 32 must not clear keys[32].
        keys[code & 0xFF] = 1;
        EXPECT_EQ(mainWindowProc(nullptr, WM_KEYUP, code, 1), 0);
        EXPECT_EQ(keys[code & 0xFF], 1) << code;
        keys[code & 0xFF] = 0;
    }
}

TEST_F(WindowProc, SystemKeysAreNotRecorded) {
    // Bit 29 of lParam is the context code, which is set while Alt is held.
    mainWindowProc(nullptr, WM_SYSKEYDOWN, 'M', 1 | (LPARAM(1) << 29));
    mainWindowProc(nullptr, WM_SYSKEYDOWN, VK_MENU, 1 | (LPARAM(1) << 29));
    EXPECT_EQ(keys['M'], 0);
    EXPECT_EQ(keys[VK_MENU], 0);
}

TEST_F(WindowProc, OnlyTheMinimisedStateClearsWindowActive) {
    struct Case {
        WORD state, minimised;
        uint8_t active;
    };
    const Case cases[] = {{WA_ACTIVE, 0, 1}, {WA_INACTIVE, 0, 1}, {WA_CLICKACTIVE, 0, 1},
                          {WA_INACTIVE, 1, 0}, {WA_ACTIVE, 1, 0},   {WA_INACTIVE, 0xFFFF, 0}};
    for (const Case& c : cases) {
        // Each case starts from the opposite value, so doing nothing would fail. The case 0xFFFF
        // shows that any nonzero high word counts as minimised.
        windowActive = c.active ? 0 : 1;
        EXPECT_EQ(mainWindowProc(nullptr, WM_ACTIVATE, MAKEWPARAM(c.state, c.minimised), 0), 0);
        EXPECT_EQ(windowActive, c.active) << c.state << "/" << c.minimised;
    }
}

TEST_F(WindowProc, CloseEndsTheLoopWithCodeZero) {
    EXPECT_EQ(mainWindowProc(nullptr, WM_CLOSE, 0, 0), 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    // The wParam of WM_QUIT is the exit code of the loop.
    EXPECT_EQ(msg.wParam, WPARAM(0));
}

TEST_F(WindowProc, ScreenSaverAndMonitorPowerAreRefused) {
    EXPECT_EQ(mainWindowProc(nullptr, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(mainWindowProc(nullptr, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    // Refusing returns 0 and posts nothing, so no quit follows.
    EXPECT_FALSE(quitPosted());
}

}  // namespace
