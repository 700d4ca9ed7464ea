// The main loop on a real window, driven by messages injected at given frames.
#include <cstring>

#include "platform/resource_table.h"
#include "render/frame.h"
#include "shell/main_loop.h"
#include "shell/page_text.h"
#include "shell/shell_state.h"
#include "window_test_support.h"

namespace {

struct LoopEvent {
    bool swap;          // a SwapBuffers (false: a message taken from the queue)
    int frame;          // frames shown when it happened
    UINT message;       // message taken
    WPARAM wParam;      // its wParam
    float scale;        // pageScale at that moment
    int32_t turning;    // pageTurning at that moment
    uint8_t heldA;      // keys['A']
    uint8_t heldSpace;  // keys[32]
    int32_t page;       // pageIndex at that moment
};

std::vector<LoopEvent> events;

LoopEvent snapshot(bool swap, UINT message, WPARAM wParam) {
    return {swap, seam_frames_shown(), message, wParam, pageScale, pageTurning, keys['A'], keys[VK_SPACE], pageIndex};
}

void recordSwap(int) { events.push_back(snapshot(true, 0, 0)); }
void recordMessage(const MSG* msg) { events.push_back(snapshot(false, msg->message, msg->wParam)); }

std::vector<LoopEvent> swaps() {
    std::vector<LoopEvent> s;
    for (const LoopEvent& e : events)
        if (e.swap) s.push_back(e);
    return s;
}

const LPARAM ALT_HELD = LPARAM(1) << 29;
const LPARAM RELEASED = (LPARAM(1) << 30) | (LPARAM(1) << 31);

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(seam_configure("nobox;nopace"));
        fault_inject("");
        events.clear();
        seam_on_swap(recordSwap);
        seam_on_message(recordMessage);
        std::memset(keys, 0, sizeof keys);
        pageIndex = 0;
        pageTurning = 0;
        starsVisible = 1;
        windowActive = 1;
    }
    void TearDown() override {
        seam_on_swap(nullptr);
        seam_on_message(nullptr);
        platform_set_test_resource("XM", "XMFILE", nullptr, 0);
        releaseLeftovers();
    }

    // Runs the intro; a close request after `lastFrame` keeps a broken loop from running forever.
    static int run(int lastFrame) {
        seam_post_input(lastFrame, WM_CLOSE, 0, 0);
        return runIntro();
    }

    static void keyDown(int frame, WPARAM vk) { seam_post_input(frame, WM_KEYDOWN, vk, 1); }
    static void keyUp(int frame, WPARAM vk) { seam_post_input(frame, WM_KEYUP, vk, 1 | RELEASED); }

    static std::string pageText(int page, int language) {
        clearTextLines();
        fillPage(page, language);
        return std::string(&textLines[0][0], sizeof textLines);
    }
};

TEST_F(MainLoop, TheQueueIsDrainedBeforeEachFrame) {
    // S pressed and released between two frames is lost; pressed over a frame it toggles once.
    keyDown(3, 'S');
    keyUp(3, 'S');
    keyDown(5, 'S');
    keyUp(6, 'S');
    EXPECT_EQ(run(8), 0);
    EXPECT_EQ(starsVisible, 0);
    // Messages queued after frame N are all taken before frame N+1 is shown.
    std::vector<std::pair<UINT, int>> taken;
    for (const LoopEvent& e : events)
        if (!e.swap && (e.message == WM_KEYDOWN || e.message == WM_KEYUP)) taken.push_back({e.message, e.frame});
    const std::vector<std::pair<UINT, int>> expected = {{WM_KEYDOWN, 3}, {WM_KEYUP, 3}, {WM_KEYDOWN, 5}, {WM_KEYUP, 6}};
    EXPECT_EQ(taken, expected);
}

TEST_F(MainLoop, ThePassThatSeesEscRunsTheOtherStepsButDoesNotSwap) {
    keyDown(4, VK_ESCAPE);
    keyDown(4, VK_RETURN);
    keyDown(4, 'S');
    keyDown(4, 'M');
    const int exitCode = run(50);
    EXPECT_EQ(seam_frames_shown(), 4);
    EXPECT_EQ(swaps().size(), 4u);
    EXPECT_EQ(starsVisible, 0);
    EXPECT_EQ(keys[VK_RETURN], 0);
    EXPECT_EQ(keys['S'], 0);
    EXPECT_EQ(keys['M'], 0);
    EXPECT_EQ(keys[VK_ESCAPE], 1);
    const std::string shown(&textLines[0][0], sizeof textLines);
    EXPECT_EQ(shown, pageText(0, 0)) << "Enter switched page 0 to English";
    // The exit code is the wParam of the last message taken: the character TranslateMessage
    // posted for M.
    EXPECT_EQ(exitCode, 'm');
}

TEST_F(MainLoop, EscEndsWithTheCodeOfTheEscapeCharacter) {
    keyDown(2, VK_ESCAPE);
    EXPECT_EQ(run(50), VK_ESCAPE);
    EXPECT_EQ(seam_frames_shown(), 2);
}

struct QuitCase {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

TEST_F(MainLoop, CloseRequestsEndTheLoopBeforeAnotherFrame) {
    const QuitCase cases[] = {
        {"WM_CLOSE", WM_CLOSE, 0, 0},
        {"close from the system menu", WM_SYSCOMMAND, SC_CLOSE, 0},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, 1 | ALT_HELD},
    };
    for (const QuitCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const int shownBefore = seam_frames_shown();
        seam_post_input(shownBefore + 3, c.message, c.wParam, c.lParam);
        keyDown(shownBefore + 3, 'S');  // queued behind the close: never taken
        EXPECT_EQ(run(shownBefore + 50), 0);
        EXPECT_EQ(seam_frames_shown() - shownBefore, 3);
        EXPECT_EQ(starsVisible, 1);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().message, UINT(WM_QUIT));
        EXPECT_FALSE(events.back().swap);
        TearDown();
    }
}

TEST_F(MainLoop, TheWindowManagersCloseEndsWithCodeZero) {
    ASSERT_TRUE(seam_configure("nobox;nopace;close=3"));
    EXPECT_EQ(run(50), 0);
    EXPECT_EQ(seam_frames_shown(), 3);
    EXPECT_EQ(events.back().message, UINT(WM_QUIT));
}

TEST_F(MainLoop, ScreenSaverRequestsDoNotEndTheLoop) {
    seam_post_input(2, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    seam_post_input(2, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    EXPECT_EQ(run(6), 0);
    EXPECT_EQ(seam_frames_shown(), 6);
}

TEST_F(MainLoop, AMinimisedWindowDrawsNothingButSwaps) {
    seam_post_input(2, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    seam_post_input(6, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
    run(9);
    std::vector<LoopEvent> s = swaps();
    ASSERT_EQ(s.size(), 9u);
    // The page grows once per drawn frame; frames 3..6 are swapped without drawing.
    EXPECT_LT(s[0].scale, s[1].scale);
    for (int i = 2; i < 6; i++) EXPECT_EQ(s[i].scale, s[1].scale) << "frame " << i + 1;
    EXPECT_LT(s[5].scale, s[6].scale);
    EXPECT_LT(s[6].scale, s[7].scale);
}

TEST_F(MainLoop, KeysHeldWhileTheFocusIsLostStaySet) {
    keyDown(2, 'A');
    keyDown(2, VK_SPACE);  // the page is still growing, so Space is refused and stays set
    seam_post_input(3, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    run(8);
    std::vector<LoopEvent> s = swaps();
    ASSERT_EQ(s.size(), 8u);
    for (int i = 3; i < 8; i++) {
        EXPECT_EQ(s[i].heldA, 1) << "frame " << i + 1;
        EXPECT_EQ(s[i].heldSpace, 1) << "frame " << i + 1;
        EXPECT_LT(s[i - 1].scale, s[i].scale) << "frames go on being drawn without the focus";
    }
}

TEST_F(MainLoop, SpaceHeldTurnsThePageOnceFullyGrownAndPageFourLeadsToZero) {
    pageIndex = 4;
    keyDown(1, VK_SPACE);
    run(420);
    EXPECT_EQ(pageIndex, 0);
    int turnStarts = 0;
    std::vector<LoopEvent> s = swaps();
    for (size_t i = 1; i < s.size(); i++) {
        if (s[i - 1].turning == 0 && s[i].turning == 1) {
            turnStarts++;
            EXPECT_EQ(s[i - 1].scale, 1.0f) << "turn accepted before the page was fully grown";
            EXPECT_EQ(s[i - 1].heldSpace, 1);
            EXPECT_EQ(s[i].heldSpace, 0);
        }
    }
    EXPECT_EQ(turnStarts, 1) << "one key-down turns one page";
    // The old page stays while it falls; the next one follows the frame that ended the fall.
    int fallFrames = 0;
    for (size_t i = 1; i < s.size(); i++) {
        if (s[i].turning == 1) {
            fallFrames++;
            EXPECT_EQ(s[i].page, 4) << "frame " << i + 1;
        }
        if (s[i - 1].turning == 1 && s[i].turning == 0) {
            EXPECT_EQ(s[i].page, 4) << "the frame that ends the fall";
        }
    }
    EXPECT_GT(fallFrames, 100);
    const std::string shown(&textLines[0][0], sizeof textLines);
    EXPECT_EQ(shown, pageText(0, 1));
}

TEST_F(MainLoop, EnterSwitchesTheLanguageOfTheShownPageAtOnce) {
    pageIndex = 2;
    keyDown(2, VK_RETURN);
    keyUp(3, VK_RETURN);
    keyDown(4, VK_RETURN);
    keyUp(5, VK_RETURN);
    keyDown(6, VK_RETURN);
    keyUp(7, VK_RETURN);
    run(9);
    const std::string shown(&textLines[0][0], sizeof textLines);
    EXPECT_EQ(shown, pageText(2, 0));
}

TEST_F(MainLoop, MusicToggleKeepsTheLoopRunning) {
    // M stops the song, the next M loads it afresh and plays it; the loop goes on either way.
    for (int frame : {2, 4, 6}) {
        keyDown(frame, 'M');
        keyUp(frame + 1, 'M');
    }
    EXPECT_EQ(run(10), 0);
    EXPECT_EQ(seam_frames_shown(), 10);
    EXPECT_EQ(keys['M'], 0);
}

TEST_F(MainLoop, ASongThatCannotLoadEndsBeforeAnyWindow) {
    platform_set_test_resource("XM", "XMFILE", nullptr, 1);
    seam_clear_message_boxes();
    const int shownBefore = seam_frames_shown();
    ::testing::internal::CaptureStdout();
    const int exitCode = runIntro();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Error loading song\n");
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(seam_frames_shown(), shownBefore);
    EXPECT_TRUE(seam_message_boxes().empty());
    expectNothingLeft();
}

TEST_F(MainLoop, AFailedWindowEndsWithCodeZeroAfterItsBox) {
    fault_inject("GetDC");
    seam_clear_message_boxes();
    const int shownBefore = seam_frames_shown();
    EXPECT_EQ(runIntro(), 0);
    EXPECT_EQ(shownBoxes(), (BoxList{{"ERROR", "Can't Create A GL Device Context."}}));
    EXPECT_EQ(seam_frames_shown(), shownBefore);
    expectNothingLeft();
}

}  // namespace
