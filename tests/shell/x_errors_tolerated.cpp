// Linked into the end-to-end tests: a window that is destroyed between XQueryTree and the query of
// its attributes (SDL makes and drops a short-lived probe window while it starts) must not end the
// test program, which is what Xlib's default error handler does. Such errors make the query fail
// instead; any other error is reported and ends the program as before.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

int tolerateVanishedWindows(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) return 0;
    char text[256];
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, error->request_code);
    std::exit(1);
}

struct InstallHandler {
    InstallHandler() { XSetErrorHandler(tolerateVanishedWindows); }
};

const InstallHandler installed;

}  // namespace
