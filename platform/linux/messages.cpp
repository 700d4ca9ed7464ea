// The message queue over SDL events: PeekMessage, TranslateMessage, DispatchMessage, DefWindowProc.
//
// As on Windows, window-state changes (size, activation, close) are sent straight to the window
// procedure while PeekMessage looks for messages, keyboard input is queued, and PeekMessage
// returns posted messages first, then WM_QUIT once PostQuitMessage has been called, then input.
#include <SDL2/SDL.h>

#include <deque>

#include "platform/linux/key_codes.h"
#include "platform/linux/keyboard_events.h"
#include "platform/linux/platform_state.h"
#include "platform/linux/quit_requests.h"
#include "platform/linux/test_seam.h"

namespace {

struct MessageQueue {
    std::deque<MSG> posted;   // PostMessage-style messages (characters from TranslateMessage)
    std::deque<MSG> input;    // keyboard input and scripted test input
    bool quitPosted = false;  // PostQuitMessage called and WM_QUIT not yet taken
    int quitCode = 0;         // its exit code
    bool keyDown[256] = {};   // key state as of the messages taken, for TranslateMessage
};

MessageQueue& queue() {
    static MessageQueue q;
    return q;
}

HWND main_window() { return platform_windows().empty() ? nullptr : platform_windows().front(); }

void send_window_event(const SDL_WindowEvent& e) {
    PlatformWindow* w = platform_window_for_sdl_id(e.windowID);
    if (w == nullptr) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(w->sdl, &width, &height);
    switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            // The close box and the window manager's close arrive as the system menu's Close.
            platform_send(w, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (!w->minimised) platform_send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            if (w->minimised) break;
            w->minimised = true;
            platform_send(w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
            platform_send(w, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            if (!w->minimised) break;
            w->minimised = false;
            platform_send(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
            platform_send(w, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            platform_send(w, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, w->minimised ? 1 : 0), 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            platform_send(w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, w->minimised ? 1 : 0), 0);
            break;
        default:
            break;
    }
}

// Takes what SDL has gathered, sends window-state changes, queues keyboard input, and adds the
// scripted input of the test seam that is due. SIGINT and SIGTERM close the main window.
void pump() {
    MessageQueue& q = queue();
    if (quit_requests_take_signal() && main_window() != nullptr) platform_send(main_window(), WM_CLOSE, 0, 0);
    std::vector<MSG> scripted;
    bool closeDue = false;
    seam_take_due(scripted, closeDue);
    for (MSG& msg : scripted) {
        msg.hwnd = main_window();
        q.input.push_back(msg);
    }
    if (closeDue && main_window() != nullptr) {
        // Delivered the way a close request from the window manager arrives.
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        close.window.windowID = platform_windows().front()->sdlId;
        close.window.timestamp = SDL_GetTicks();
        SDL_PushEvent(&close);
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_PumpEvents();
    std::vector<SDL_Event> events;
    SDL_Event batch[64];
    int n;
    while ((n = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0)
        events.insert(events.end(), batch, batch + n);
    drop_focus_loss_releases(events);
    for (const SDL_Event& e : events) {
        if (e.type == SDL_WINDOWEVENT) {
            send_window_event(e.window);
        } else if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
            PlatformWindow* w = platform_window_for_sdl_id(e.key.windowID);
            MSG msg{};
            if (w != nullptr && key_message_for(e.key, msg)) {
                msg.hwnd = w;
                q.input.push_back(msg);
            }
        }
    }
}

bool matches(const MSG& msg, HWND window, UINT low, UINT high) {
    if (window != nullptr && msg.hwnd != window) return false;
    if (low == 0 && high == 0) return true;
    return msg.message >= low && msg.message <= high;
}

bool take_from(std::deque<MSG>& list, LPMSG out, HWND window, UINT low, UINT high, bool remove) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (!matches(*it, window, low, high)) continue;
        *out = *it;
        if (remove) list.erase(it);
        return true;
    }
    return false;
}

void note_key_state(const MSG& msg) {
    if (msg.wParam >= 256) return;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) queue().keyDown[msg.wParam] = true;
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) queue().keyDown[msg.wParam] = false;
}

}  // namespace

void platform_forget_messages(HWND window) {
    for (std::deque<MSG>* list : {&queue().posted, &queue().input}) {
        std::deque<MSG> kept;
        for (const MSG& msg : *list)
            if (msg.hwnd != window) kept.push_back(msg);
        list->swap(kept);
    }
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
    if (msg == nullptr) return FALSE;
    MessageQueue& q = queue();
    bool remove = (removeMsg & PM_REMOVE) != 0;
    pump();
    bool found = take_from(q.posted, msg, window, filterMin, filterMax, remove);
    if (!found && q.quitPosted && window == nullptr &&
        ((filterMin == 0 && filterMax == 0) || (filterMin <= WM_QUIT && WM_QUIT <= filterMax))) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, SDL_GetTicks(), {0, 0}};
        if (remove) q.quitPosted = false;
        found = true;
    }
    if (!found) found = take_from(q.input, msg, window, filterMin, filterMax, remove);
    if (!found) return FALSE;
    if (remove) {
        note_key_state(*msg);
        seam_message_taken(msg);
    }
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr) return FALSE;
    bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool key = down || msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    if (!down || msg->wParam >= 256) return key ? TRUE : FALSE;
    const bool* state = queue().keyDown;
    bool capsLock = SDL_WasInit(SDL_INIT_VIDEO) && (SDL_GetModState() & KMOD_CAPS) != 0;
    int character = character_for(static_cast<int>(msg->wParam), state[VK_SHIFT], state[VK_CONTROL], capsLock);
    if (character != 0) {
        UINT kind = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        queue().posted.push_back(MSG{msg->hwnd, kind, static_cast<WPARAM>(character), msg->lParam, msg->time, msg->pt});
    }
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    return platform_send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_CLOSE) platform_send(window, WM_CLOSE, 0, 0);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 closes the window through the system menu.
            if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)) != 0) platform_send(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        default:
            return 0;
    }
}

void PostQuitMessage(int exitCode) {
    queue().quitPosted = true;
    queue().quitCode = exitCode;
}
