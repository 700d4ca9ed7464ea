// The queue returns posted messages, then WM_QUIT, then input; TranslateMessage posts characters.
#include <gtest/gtest.h>

#include "platform/linux/test_seam.h"

namespace {

class MessageQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(seam_configure("nobox"));
        MSG msg;
        // The empty body is intended: each pass takes and drops one pending message, a WM_QUIT
        // left over by an earlier test included, so every test starts on an empty queue.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    // On an empty queue this records a failure and returns a zeroed MSG, so later checks fail
    // instead of reading uninitialised fields.
    static MSG take() {
        MSG msg{};
        EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        return msg;
    }
};

TEST_F(MessageQueue, PostedCharacterThenQuitThenInput) {
    seam_post_input(0, WM_KEYDOWN, 'A', 1);
    MSG down = take();
    ASSERT_EQ(down.message, UINT(WM_KEYDOWN));
    EXPECT_TRUE(TranslateMessage(&down));
    // The quit is posted after the character but before the second key-down, and that is also the
    // order in which they are taken.
    PostQuitMessage(7);
    seam_post_input(0, WM_KEYDOWN, 'B', 1);

    // Expected order: the character TranslateMessage posted, then WM_QUIT carrying the code given
    // to PostQuitMessage (7), then the injected 'B' input, then nothing.
    MSG character = take();
    EXPECT_EQ(character.message, UINT(WM_CHAR));
    EXPECT_EQ(character.wParam, WPARAM('a'));
    MSG quit = take();
    EXPECT_EQ(quit.message, UINT(WM_QUIT));
    EXPECT_EQ(quit.wParam, WPARAM(7));
    MSG next = take();
    EXPECT_EQ(next.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(next.wParam, WPARAM('B'));
    MSG none;
    EXPECT_FALSE(PeekMessageA(&none, nullptr, 0, 0, PM_REMOVE));
}

// VK_ESCAPE and VK_RETURN equal the ASCII Escape and carriage-return codes, so each character's
// wParam matches its key code.
TEST_F(MessageQueue, EscapeAndEnterGiveControlCharacters) {
    // The exit code after Esc is the wParam of the character message on both platforms.
    for (WPARAM vk : {WPARAM(VK_ESCAPE), WPARAM(VK_RETURN)}) {
        seam_post_input(0, WM_KEYDOWN, vk, 1);
        MSG down = take();
        TranslateMessage(&down);
        MSG character = take();
        EXPECT_EQ(character.message, UINT(WM_CHAR));
        EXPECT_EQ(character.wParam, vk);
    }
}

// All four messages are queued before any is taken, yet the first M reads Shift as down and the
// second as up, so Shift follows what has been taken. TranslateMessage runs after the WM_CHAR
// check, so each character is collected on the next pass.
TEST_F(MessageQueue, ShiftStateFollowsTakenMessages) {
    seam_post_input(0, WM_KEYDOWN, VK_SHIFT, 1);
    seam_post_input(0, WM_KEYDOWN, 'M', 1);
    seam_post_input(0, WM_KEYUP, VK_SHIFT, 1);
    seam_post_input(0, WM_KEYDOWN, 'M', 1);
    std::vector<WPARAM> characters;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_CHAR) characters.push_back(msg.wParam);
        TranslateMessage(&msg);
    }
    EXPECT_EQ(characters, (std::vector<WPARAM>{'M', 'm'}));
}

TEST_F(MessageQueue, AltKeysGiveSystemCharactersAndNoRemoveKeepsTheMessage) {
    // Bit 29 of lParam is the context code, meaning Alt is held.
    seam_post_input(0, WM_SYSKEYDOWN, 'M', 1 | (LPARAM(1) << 29));
    MSG peeked{};
    // PM_NOREMOVE leaves the message in place, so take() returns that same message.
    ASSERT_TRUE(PeekMessageA(&peeked, nullptr, 0, 0, PM_NOREMOVE));
    MSG taken = take();
    EXPECT_EQ(taken.message, peeked.message);
    TranslateMessage(&taken);
    EXPECT_EQ(take().message, UINT(WM_SYSCHAR));
}

TEST_F(MessageQueue, QuitIsTakenOnceAndOnlyWithoutWindowFilter) {
    PostQuitMessage(0);
    MSG msg;
    HWND someWindow = reinterpret_cast<HWND>(uintptr_t(0x1000));
    // A non-null window filter skips WM_QUIT, which is then given once to an unfiltered call and
    // never again.
    EXPECT_FALSE(PeekMessageA(&msg, someWindow, 0, 0, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, NonKeyMessagesAreNotTranslated) {
    MSG size{nullptr, WM_SIZE, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&size));
    MSG up{nullptr, WM_KEYUP, VK_SPACE, 1, 0, {0, 0}};
    // A key-up counts as translated but posts no character, which the empty queue on the next line
    // confirms.
    EXPECT_TRUE(TranslateMessage(&up));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_FALSE(TranslateMessage(nullptr));
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
}

}  // namespace
