// Frames per second of a window, counted through the X server: every buffer swap of a GL window
// repaints it, and the DAMAGE extension reports each repaint after the last one was taken.
// usage: frame_rate WINDOW_ID SECONDS     prints the frames per second over that time
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <sys/select.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: frame_rate WINDOW_ID SECONDS\n");
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    int eventBase = 0, errorBase = 0;
    if (display == nullptr || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
        std::fprintf(stderr, "frame_rate: no X server with the DAMAGE extension\n");
        return 2;
    }
    const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
    XSync(display, False);
    long frames = 0;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != eventBase + XDamageNotify) continue;
            frames++;
            XDamageSubtract(display, damage, None, None);
        }
        XFlush(display);
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ConnectionNumber(display), &readable);
        timeval timeout{0, 2000};
        select(ConnectionNumber(display) + 1, &readable, nullptr, nullptr, &timeout);
    }
    std::printf("%.1f\n", frames / seconds);
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    return 0;
}
