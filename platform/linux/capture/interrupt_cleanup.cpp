// Signal handlers that only do async-signal-safe work: unlink, kill, _exit.
#include "platform/linux/capture/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include "platform/linux/capture/private_display.h"

namespace {

// Null until remove_on_interrupt stores a path, so a signal that comes before it removes no file.
const char* volatile partial = nullptr;

void on_signal(int number) {
    if (partial != nullptr) unlink(partial);
    int server = private_display_pid();
    if (server > 0) kill(server, SIGTERM);
    _exit(128 + number);
}

}  // namespace

void remove_on_interrupt(const char* partialPath) {
    partial = partialPath;
    struct sigaction action {};
    action.sa_handler = on_signal;
    // With an empty mask and zero flags, the handler stays installed and no other signal is held
    // back while it runs; it never returns, since it ends with _exit.
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &action, nullptr);
}
