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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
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

// Starts textro with the given extra environment ("NAME=value" items, replacing what the test
// has of the same names) and standard error in a file.
Launch start(const std::vector<std::string>& extraEnv) {
    Launch run;
    char path[] = "/tmp/textro-e2e-XXXXXX";
    int fd = mkstemp(path);
    run.stderrPath = path;
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; e++) {
        const std::string item = *e;
        bool replaced = false;
        for (const std::string& extra : extraEnv)
            replaced = replaced || item.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        if (!replaced) env.push_back(item);
    }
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

    // A key pressed as a person presses it: down, about a tenth of a second, up.
    static void press(const std::string& keysym) {
        xdotool("keydown " + keysym);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        xdotool("keyup " + keysym);
    }

    // Presses the key like a person until `seen` holds, at most three times: on a busy machine a
    // frame can outlast a short press, and the main loop then never sees the key down.
    template <class Seen>
    static bool pressUntil(const std::string& keysym, Seen seen) {
        for (int attempt = 0; attempt < 3; attempt++) {
            press(keysym);
            for (int poll = 0; poll < 20; poll++) {
                if (seen()) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        return false;
    }

    // Pixels of the star field's magenta in the window: red and blue alike and bright, no green
    // (the page, its text and the backdrop all have some).
    long starPixels(Window w) {
        XImage* image = XGetImage(display, w, 0, 0, 640, 480, AllPlanes, ZPixmap);
        if (image == nullptr) return -1;
        long count = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                const unsigned long p = XGetPixel(image, x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                const int low = std::min(r, b);
                if (low >= 40 && std::abs(r - b) < 48 && g < 8) count++;
            }
        XDestroyImage(image);
        return count;
    }
};

long fileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string tempPath(const char* pattern) {
    std::string path = std::string("/tmp/") + pattern + "-XXXXXX";
    int fd = mkstemp(&path[0]);
    if (fd >= 0) close(fd);
    return path;
}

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

// Ctrl+C in the terminal (SIGINT) and kill (SIGTERM) end the intro as closing its window does.
TEST_F(EndToEnd, InterruptAndTerminateCloseTheIntroWithCodeZero) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        Launch run = start({"TEXTRO_TEST=nobox"});
        ASSERT_GT(run.pid, 0);
        ASSERT_NE(waitForWindow(20), 0u) << stderrOf(run);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(run.pid, signal);
        EXPECT_EQ(finish(run, 20), 0) << stderrOf(run);
        EXPECT_TRUE(introWindows().empty());
    }
}

// With a Russian layout the physical S and M keys type Cyrillic letters; they must still hide the
// stars and stop the music (SDL's disk driver records what the intro plays).
TEST_F(EndToEnd, SAndMWorkUnderARussianLayout) {
    ASSERT_EQ(std::system("setxkbmap ru"), 0);
    struct UsLayoutAgain {
        ~UsLayoutAgain() { std::system("setxkbmap us"); }
    } restore;
    const std::string audio = tempPath("textro-ru-audio");
    Launch run = start({"TEXTRO_TEST=nobox", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
    ASSERT_GT(run.pid, 0);
    Window w = waitForWindow(20);
    ASSERT_NE(w, 0u) << stderrOf(run);
    std::this_thread::sleep_for(std::chrono::seconds(2));

    const long starsBefore = starPixels(w);
    EXPECT_GT(starsBefore, 40);
    EXPECT_TRUE(pressUntil("Cyrillic_yeru", [&] { return starPixels(w) < 10; }))  // the S key
        << "S under the Russian layout left the stars on (" << starPixels(w) << " star pixels)";

    const long playedBeforeM = fileSize(audio);
    const size_t quarterSecond = 4 * 44100 / 4;
    EXPECT_TRUE(pressUntil("Cyrillic_softsign", [&] {  // the M key
        const std::string bytes = readFile(audio);
        return bytes.size() > quarterSecond &&
               bytes.find_first_not_of('\0', bytes.size() - quarterSecond) == std::string::npos;
    })) << "M under the Russian layout did not stop the music";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long silentFrom = fileSize(audio);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    askToClose(w);
    EXPECT_EQ(finish(run, 20), 0) << stderrOf(run);

    const std::string bytes = readFile(audio);
    std::remove(audio.c_str());
    ASSERT_GT(playedBeforeM, 0);
    ASSERT_GT(static_cast<long>(bytes.size()), silentFrom + 4 * 44100 / 2) << "half a second after M";
    EXPECT_NE(bytes.find_first_not_of('\0'), std::string::npos) << "no sound before M";
    EXPECT_LT(bytes.find_first_not_of('\0'), static_cast<size_t>(playedBeforeM)) << "no sound before M";
    EXPECT_EQ(bytes.find_first_not_of('\0', static_cast<size_t>(silentFrom)), std::string::npos)
        << "M under the Russian layout did not stop the music";
}

// Microseconds by which the frames that carry the music key's work come late in one run of the
// intro paced at 60 frames a second, with M pressed after each of the frames given; -1 when the
// run failed.
double lateAroundMusicKeys(const std::vector<int>& presses, int lastFrame) {
    const std::string times = tempPath("textro-frame-times");
    std::string items = "nobox;close=" + std::to_string(lastFrame) + ";times=" + times + ";keys=";
    for (int frame : presses)
        items += std::to_string(frame) + ":down:77," + std::to_string(frame + 1) + ":up:77,";
    items.pop_back();
    Launch run = start({"TEXTRO_TEST=" + items});
    const int exitCode = run.pid > 0 ? finish(run, 60) : -1;
    std::map<int, double> shownAt;  // frame -> microseconds
    std::istringstream lines(readFile(times));
    std::remove(times.c_str());
    int frame = 0;
    double microseconds = 0;
    while (lines >> frame >> microseconds) shownAt[frame] = microseconds;
    EXPECT_EQ(exitCode, 0) << stderrOf(run);
    if (exitCode != 0 || static_cast<int>(shownAt.size()) < lastFrame) return -1;
    const double period = 1e6 / 60;
    EXPECT_GT((shownAt[lastFrame] - shownAt[10]) / (lastFrame - 10), period * 0.9) << "the run was not paced";
    // A press queued after frame F is taken before frame F+1 and acted on after it is shown, so
    // its work delays frame F+2. What counts is how much longer that frame takes than the frames
    // around it: on a machine busy with other work every frame may take longer than a period.
    double late = 0;
    for (int f : presses) {
        std::vector<double> around;
        for (int k = f - 10; k <= f + 12; k++)
            if ((k < f || k > f + 3) && shownAt.count(k) && shownAt.count(k + 1)) around.push_back(shownAt[k + 1] - shownAt[k]);
        std::nth_element(around.begin(), around.begin() + around.size() / 2, around.end());
        const double usual = std::max(period, around[around.size() / 2]);
        late += std::max(0.0, shownAt[f + 2] - shownAt[f + 1] - usual);
    }
    return late;
}

// M three times (off, on, off): stopping and starting the music must not hold the picture. The
// frames after the three presses come late by under 150 ms in all. A machine busy with other
// work stretches single frames now and then, so a second run may make up for the first.
TEST_F(EndToEnd, MusicKeysDoNotHoldThePicture) {
    double late = -1;
    for (int attempt = 0; attempt < 2 && !(late >= 0 && late < 150000); attempt++) {
        late = lateAroundMusicKeys({60, 120, 180}, 240);
        std::printf("frames late by %.1f ms in all around the three M presses\n", late / 1000);
    }
    EXPECT_GE(late, 0);
    EXPECT_LT(late, 150000) << "microseconds late around the three M presses";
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
