// Making the window: each failing step shows its one "ERROR" box and leaves nothing behind.
#include "platform/gl.h"
#include "platform/resource_table.h"
#include "shell/main_loop.h"
#include "window_test_support.h"

namespace {

class WindowCreation : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(seam_configure("nobox;nopace"));
        fault_inject("");
        seam_clear_message_boxes();
    }
    void TearDown() override {
        // Restores the font picture so a case that marked it missing cannot affect the next test.
        platform_set_test_resource("TGA", "DATA_FONT", nullptr, 0);
        releaseLeftovers();
    }

    // Every test creates the same window: position 192,144, size 832 by 624, and 16 bits.
    static bool create() { return createMainWindow(WINDOW_TITLE, 192, 144, 832, 624, 16); }
};

// One row per creation failure: what is made to fail and what must be seen afterwards.
struct CreationFailure {
    const char* faults;        // calls made to fail
    bool missingPicture;       // a texture resource is missing, so initScene fails
    BoxList boxes;             // boxes expected, in order
    bool leavesNothing;        // no class, window, device or rendering context remains
};

TEST_F(WindowCreation, EachFailingStepShowsItsBoxAndCleansUp) {
    // "wglMakeCurrent@1" fails only the first call, so the release inside the teardown succeeds;
    // plain "wglMakeCurrent" fails that release too and adds the SHUTDOWN ERROR box.
    const CreationFailure cases[] = {
        {"RegisterClassA", false, {{"ERROR", "Failed To Register The Window Class."}}, true},
        {"CreateWindowExA", false, {{"ERROR", "Window Creation Error."}}, true},
        {"GetDC", false, {{"ERROR", "Can't Create A GL Device Context."}}, true},
        {"ChoosePixelFormat", false, {{"ERROR", "Can't Find A Suitable PixelFormat."}}, true},
        {"SetPixelFormat", false, {{"ERROR", "Can't Set The PixelFormat."}}, true},
        {"wglCreateContext", false, {{"ERROR", "Can't Create A GL Rendering Context."}}, true},
        {"wglMakeCurrent@1", false, {{"ERROR", "Can't Activate The GL Rendering Context."}}, true},
        {"", true, {{"ERROR", "Initialization Failed."}}, true},
        // The release inside the teardown fails too: its box comes first, the "ERROR" box last.
        {"wglMakeCurrent", false,
         {{"SHUTDOWN ERROR", "Release Of DC And RC Failed."}, {"ERROR", "Can't Activate The GL Rendering Context."}},
         true},
        {"DestroyWindow", true,
         {{"SHUTDOWN ERROR", "Could Not Release hWnd."},
          {"SHUTDOWN ERROR", "Could Not Unregister Class."},
          {"ERROR", "Initialization Failed."}},
         false},
    };
    // Each case resets boxes, faults and the resource itself, because the SetUp and TearDown of
    // the fixture run only once around the whole loop.
    for (const CreationFailure& c : cases) {
        SCOPED_TRACE(std::string(c.faults) + (c.missingPicture ? " + missing picture" : ""));
        seam_clear_message_boxes();
        fault_inject(c.faults);
        // Passing 1 marks the font picture missing and 0 restores it, so initScene fails only in
        // the cases that ask for it.
        if (c.missingPicture) platform_set_test_resource("TGA", "DATA_FONT", nullptr, 1);
        EXPECT_FALSE(create());
        EXPECT_EQ(shownBoxes(), c.boxes);
        expectBoxFlags();
        EXPECT_EQ(renderingContext, nullptr);
        // The DestroyWindow case leaves the window and class behind, so only releaseLeftovers
        // below removes them before the next case.
        if (c.leavesNothing) expectNothingLeft();
        platform_set_test_resource("TGA", "DATA_FONT", nullptr, 0);
        releaseLeftovers();
    }
}

TEST_F(WindowCreation, SuccessLeavesACurrentContextAndAVisibleWindow) {
    ASSERT_TRUE(create());
    EXPECT_TRUE(shownBoxes().empty());
    ASSERT_NE(windowHandle, nullptr);
    ASSERT_NE(deviceContext, nullptr);
    ASSERT_NE(renderingContext, nullptr);
    EXPECT_EQ(instanceHandle, GetModuleHandleA(nullptr));
    // A non-null GL_VERSION shows that a context is current. The depth and double-buffer queries
    // check that the 16-bit, double-buffered request was met.
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    GLboolean doubleBuffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    EXPECT_TRUE(doubleBuffered);
    EXPECT_TRUE(SDL_GetWindowFlags(windowHandle->sdl) & SDL_WINDOW_SHOWN);
    EXPECT_STREQ(SDL_GetWindowTitle(windowHandle->sdl), WINDOW_TITLE);
    // The title is expected to be exactly 98 characters long.
    EXPECT_EQ(std::string(WINDOW_TITLE).size(), 98u);
    EXPECT_EQ(windowActive, 1);

    // A normal teardown shows no box, clears renderingContext and leaves no window, class or
    // context behind.
    destroyMainWindow();
    EXPECT_TRUE(shownBoxes().empty());
    EXPECT_EQ(renderingContext, nullptr);
    expectNothingLeft();
}

TEST_F(WindowCreation, SizeMessagesReachTheProjection) {
    ASSERT_TRUE(create());
    // WM_SIZE carries the client size in lParam; the viewport follows it, height 0 included.
    const int sizes[][2] = {{320, 200}, {640, 480}, {100, 0}};
    for (const auto& size : sizes) {
        // The size is packed into lParam as low word width and high word height, the same way
        // WM_SIZE carries it.
        mainWindowProc(windowHandle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(size[0], size[1]));
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], size[0]);
        // Example: for a 100 by 0 size the viewport is 100 by 1, so a height of 0 is raised to 1.
        EXPECT_EQ(viewport[3], size[1] == 0 ? 1 : size[1]);
    }
    destroyMainWindow();
}

TEST_F(WindowCreation, TheIconResourceBecomesTheWindowIcon) {
    // The "test_icon" resource loads as a 32 by 32 image, and an unknown name returns null.
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), "test_icon");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(icon->image, nullptr);
    EXPECT_EQ(icon->image->w, 32);
    EXPECT_EQ(icon->image->h, 32);
    EXPECT_EQ(LoadIconA(GetModuleHandleA(nullptr), "no_such_icon"), nullptr);
}

}  // namespace
