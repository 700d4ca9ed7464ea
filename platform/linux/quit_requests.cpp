// SIGINT (Ctrl+C) and SIGTERM (kill, logout) end the intro as closing its window does: the
// message pump turns the signal into WM_CLOSE, so the song is freed, the window destroyed and the
// exit code is that of WM_QUIT.
#include "platform/linux/quit_requests.h"

#include <SDL2/SDL.h>
#include <signal.h>

#include <initializer_list>

namespace {

// Written by the handler, which may run on any thread: only lock-free sig_atomic_t flags.
volatile sig_atomic_t signalPending = 0;
volatile sig_atomic_t windowExists = 0;

void on_quit_signal(int number) {
    if (!windowExists || signalPending) {
        // Nothing to close, or the program has not looked since the last signal: end it now.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(number, &fallback, nullptr);
        raise(number);
        return;
    }
    signalPending = 1;
}

}  // namespace

void quit_requests_configure_sdl() {
    // SDL would install its own handlers in the first subsystem it starts (the audio starts
    // before the window) and turn the signals into its quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the window is reported per window, never as a quit of the whole program.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
}

void quit_requests_watch_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // A signal the program handles itself (a tool built around the intro), or one it was started
    // ignoring (nohup, a background job), is left as it is.
    for (int number : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
            (current.sa_flags & SA_SIGINFO) == 0)
            sigaction(number, &action, nullptr);
    }
}

void quit_requests_window_exists(bool exists) { windowExists = exists ? 1 : 0; }

bool quit_requests_take_signal() {
    if (!signalPending) return false;
    signalPending = 0;
    return true;
}
