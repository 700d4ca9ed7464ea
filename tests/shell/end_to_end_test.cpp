// The built textro on a virtual X server: its window, Esc, closing, Alt+F4, screenshots, failures.
// gtest before Xlib: Xlib's macros (None, Bool) would break gtest's headers.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

const char* const TITLE =
    "Quorvel's Halvorine Textro ********************************************************* Brivet Compo!";

struct Launch {
    pid_t pid = -1;
    std::string stderrPath;  // where the program's standard error went
};

// Starts textro with the given extra environment ("NAME=value" items) and standard error in a file.
Launch start(const std::vector<std::string>& extraEnv) {
    Launch run;
    char path[] = "/tmp/textro-e2e-XXXXXX";
    int fd = mkstemp(path);
    run.stderrPath = path;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) env.push_back(*e);
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    char* argv[] = {const_cast<char*>(TEXTRO_EXE), nullptr};
    if (posix_spawn(&run.pid, TEXTRO_EXE, &actions, nullptr, argv, envp.data()) != 0) run.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    return run;
}

// The exit code, or -1 when the program had to be killed after `seconds`.
int finish(Launch& run, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(run.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string stderrOf(const Launch& run) {
    std::ifstream in(run.stderrPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class EndToEnd : public ::testing::Test {
protected:
    Display* display = nullptr;

    void SetUp() override {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "these tests need an X server (see on_virtual_display.sh)";
    }
    void TearDown() override {
        if (display != nullptr) XCloseDisplay(display);
    }

    std::string className(Window w) {
        XClassHint hint{nullptr, nullptr};
        if (!XGetClassHint(display, w, &hint)) return "";
        std::string name = hint.res_class != nullptr ? hint.res_class : "";
        if (hint.res_name != nullptr) XFree(hint.res_name);
        if (hint.res_class != nullptr) XFree(hint.res_class);
        return name;
    }

    // The top-level windows of class "OpenGL" that are mapped.
    std::vector<Window> introWindows() {
        std::vector<Window> found;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return found;
        for (unsigned int i = 0; i < count; i++) {
            XWindowAttributes a;
            if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable &&
                className(children[i]) == "OpenGL")
                found.push_back(children[i]);
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    Window waitForWindow(double seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            std::vector<Window> windows = introWindows();
            if (!windows.empty()) return windows.front();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    std::string utf8Name(Window w) {
        Atom name = XInternAtom(display, "_NET_WM_NAME", False);
        Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
        Atom type;
        int format;
        unsigned long items, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, w, name, 0, 1024, False, utf8, &type, &format, &items, &after, &data) != Success ||
            data == nullptr)
            return "";
        std::string text(reinterpret_cast<char*>(data), items);
        XFree(data);
        return text;
    }

    // The polite close a window manager sends: WM_DELETE_WINDOW through WM_PROTOCOLS.
    void askToClose(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, w, False, NoEventMask, &e);
        XFlush(display);
    }

    static void xdotool(const std::string& args) {
        std::string command = "xdotool " + args;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
};

TEST_F(EndToEnd, OneCentredWindowWithClassTitleAndSize) {
    Launch run = start({"TEXTRO_TEST=nobox"});
    ASSERT_GT(run.pid, 0);
    Window w = waitForWindow(20);
    ASSERT_NE(w, 0u) << stderrOf(run);
    EXPECT_EQ(introWindows().size(), 1u);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(display, w, &name));
    EXPECT_EQ(std::string(name), TITLE);
    EXPECT_EQ(std::string(name).size(), 98u);
    XFree(name);
    EXPECT_EQ(utf8Name(w), TITLE);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, w, &a));
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    EXPECT_EQ(a.width, 640);
    EXPECT_EQ(a.height, 480);
    EXPECT_EQ(x, (screenWidth - 640) / 2);
    EXPECT_EQ(y, (screenHeight - 480) / 2);
    askToClose(w);
    EXPECT_EQ(finish(run, 20), 0) << stderrOf(run);
}

TEST_F(EndToEnd, EscEndsTheIntroWithTheEscapeCode) {
    Launch run = start({"TEXTRO_TEST=nobox"});
    ASSERT_GT(run.pid, 0);
    ASSERT_NE(waitForWindow(20), 0u) << stderrOf(run);
    // Held until the intro has ended, as a person presses it: a press and release within one
    // frame would be lost, and a busy machine may stretch a frame.
    xdotool("keydown Escape");
    const int exitCode = finish(run, 20);
    xdotool("keyup Escape");
    EXPECT_EQ(exitCode, 27) << stderrOf(run);
}

TEST_F(EndToEnd, AltF4EndsTheIntro) {
    Launch run = start({"TEXTRO_TEST=nobox"});
    ASSERT_GT(run.pid, 0);
    ASSERT_NE(waitForWindow(20), 0u) << stderrOf(run);
    xdotool("keydown alt keydown F4");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xdotool("keyup F4 keyup alt");
    EXPECT_EQ(finish(run, 20), 0) << stderrOf(run);
}

bool pngSize(const std::string& path, png_uint_32& width, png_uint_32& height, bool& allBlack) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    width = png_get_image_width(png, info);
    height = png_get_image_height(png, info);
    allBlack = true;
    png_bytepp rows = png_get_rows(png, info);
    for (png_uint_32 y = 0; y < height; y++)
        for (png_uint_32 x = 0; x < width * 3; x++) allBlack = allBlack && rows[y][x] == 0;
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

TEST_F(EndToEnd, TheSeamSavesFramesAndClosesAfterTheLastOne) {
    char dir[] = "/tmp/textro-shots-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const auto started = std::chrono::steady_clock::now();
    Launch run = start({std::string("TEXTRO_TEST=nobox;shots=1,60;close=60;out=") + dir});
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(finish(run, 60), 0) << stderrOf(run);
    // Paced to the display's refresh, 60 frames take about a second.
    EXPECT_GE(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0.8);
    for (const char* name : {"/frame-00001.png", "/frame-00060.png"}) {
        png_uint_32 width = 0, height = 0;
        bool allBlack = true;
        ASSERT_TRUE(pngSize(std::string(dir) + name, width, height, allBlack)) << name;
        EXPECT_EQ(width, 640u);
        EXPECT_EQ(height, 480u);
        EXPECT_FALSE(allBlack) << name;
    }
    std::system((std::string("rm -rf ") + dir).c_str());
}

TEST_F(EndToEnd, ScriptedKeysReachTheWindowProcedure) {
    Launch run = start({"TEXTRO_TEST=nobox;nopace;keys=5:down:27;close=500"});
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(finish(run, 60), 27) << stderrOf(run);
}

TEST_F(EndToEnd, ACreationFailureIsReportedAndEndsWithCodeZero) {
    Launch run = start({"TEXTRO_TEST=nobox", "TEXTRO_FAIL=SetPixelFormat"});
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(finish(run, 20), 0);
    EXPECT_NE(stderrOf(run).find("ERROR: Can't Set The PixelFormat.\n"), std::string::npos) << stderrOf(run);
    EXPECT_TRUE(introWindows().empty());
}

TEST_F(EndToEnd, AMistakeInTheSeamSettingsStopsTheRun) {
    Launch run = start({"TEXTRO_TEST=nobox;close=abc"});
    ASSERT_GT(run.pid, 0);
    EXPECT_EQ(finish(run, 20), 2);
    EXPECT_NE(stderrOf(run).find("TEXTRO_TEST: cannot read \"close=abc\""), std::string::npos) << stderrOf(run);
}

}  // namespace
