// Xvfb started and ended by the capture: it reports the display number it chose on a pipe.
#include "platform/linux/capture/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

pid_t server = 0;

// Reads the display number Xvfb writes once it accepts clients; -1 on a closed pipe or time-out.
int read_display_number(int fd, int timeoutMs) {
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return -1;
        char buffer[32];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return -1;
        text.append(buffer, static_cast<size_t>(n));
    }
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && number >= 0 && number < 65536 ? static_cast<int>(number) : -1;
}

}  // namespace

bool start_private_display(std::string& error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "cannot make a pipe for Xvfb";
        return false;
    }
    const int childFd = fds[1] == 3 ? 4 : 3;  // dup2 onto itself would keep close-on-exec
    std::string fdText = std::to_string(childFd);
    const char* argv[] = {"Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1024x768x24",
                          "-nolisten", "tcp", "-noreset", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int spawned = posix_spawnp(&server, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        server = 0;
        error = "cannot run Xvfb (Debian package xvfb): " + std::string(std::strerror(spawned));
        return false;
    }
    // Up to 30 s: a machine busy with builds can be slow to start the server.
    int number = read_display_number(fds[0], 30000);
    close(fds[0]);
    if (number < 0) {
        stop_private_display();
        error = "Xvfb did not start";
        return false;
    }
    std::string display = ":" + std::to_string(number);
    setenv("DISPLAY", display.c_str(), 1);
    // A display that goes away must fail loudly, not fall back to an invisible driver.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return true;
}

void stop_private_display() {
    if (server <= 0) return;
    kill(server, SIGTERM);
    int status = 0;
    while (waitpid(server, &status, 0) < 0 && errno == EINTR) {
    }
    server = 0;
}

int private_display_pid() { return static_cast<int>(server); }
