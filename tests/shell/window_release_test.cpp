// Releasing the window: each failing release shows its "SHUTDOWN ERROR" box and the release goes on.
#include "shell/main_loop.h"
#include "window_test_support.h"

namespace {

struct ReleaseFailure {
    const char* fault;       // the release call made to fail
    BoxList boxes;           // boxes expected, in order
    int contextsLeft;        // rendering contexts still alive afterwards
    int windowsLeft;         // windows still alive
    int classesLeft;         // classes still registered
    bool deviceContextCleared, windowHandleCleared, instanceHandleCleared;
};

class WindowRelease : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(seam_configure("nobox;nopace"));
        fault_inject("");
    }
    void TearDown() override { releaseLeftovers(); }
};

TEST_F(WindowRelease, EachFailingReleaseShowsItsBoxAndTheRestIsReleased) {
    const ReleaseFailure cases[] = {
        {"wglMakeCurrent", {{"SHUTDOWN ERROR", "Release Of DC And RC Failed."}}, 0, 0, 0, false, false, false},
        {"wglDeleteContext", {{"SHUTDOWN ERROR", "Release Rendering Context Failed."}}, 1, 0, 0, false, false, false},
        {"ReleaseDC", {{"SHUTDOWN ERROR", "Release Device Context Failed."}}, 0, 0, 0, true, false, false},
        // A class cannot be unregistered while a window of it exists, so a second box follows.
        {"DestroyWindow",
         {{"SHUTDOWN ERROR", "Could Not Release hWnd."}, {"SHUTDOWN ERROR", "Could Not Unregister Class."}},
         0, 1, 1, false, true, true},
        {"UnregisterClassA", {{"SHUTDOWN ERROR", "Could Not Unregister Class."}}, 0, 0, 1, false, false, true},
    };
    for (const ReleaseFailure& c : cases) {
        SCOPED_TRACE(c.fault);
        const int contextsBefore = seam_live_rendering_contexts();
        ASSERT_TRUE(createMainWindow(WINDOW_TITLE, 192, 144, 832, 624, 16));
        seam_clear_message_boxes();
        fault_inject(c.fault);
        destroyMainWindow();
        EXPECT_EQ(shownBoxes(), c.boxes);
        expectBoxFlags();
        EXPECT_EQ(renderingContext, nullptr);
        EXPECT_EQ(seam_live_rendering_contexts() - contextsBefore, c.contextsLeft);
        EXPECT_EQ(seam_live_windows(), c.windowsLeft);
        EXPECT_EQ(seam_registered_classes(), c.classesLeft);
        EXPECT_EQ(seam_taken_device_contexts(), 0);
        EXPECT_EQ(deviceContext == nullptr, c.deviceContextCleared);
        EXPECT_EQ(windowHandle == nullptr, c.windowHandleCleared);
        EXPECT_EQ(instanceHandle == nullptr, c.instanceHandleCleared);
        releaseLeftovers();
    }
}

}  // namespace
