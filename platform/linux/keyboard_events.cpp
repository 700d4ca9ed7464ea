// Key events to WM_KEYDOWN / WM_SYSKEYDOWN family messages.
#include "platform/linux/keyboard_events.h"

#include "platform/linux/key_codes.h"

bool key_message_for(const SDL_KeyboardEvent& key, MSG& msg) {
    int vk = virtual_key_for(key.keysym);
    if (vk <= 0 || vk >= 256) return false;
    bool down = key.type == SDL_KEYDOWN;
    bool alt = (key.keysym.mod & KMOD_ALT) != 0;
    bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    // Releasing Alt itself is still a system key; Ctrl+Alt (AltGr) types ordinary characters.
    bool system = (alt && !control) || vk == VK_F10 || (vk == VK_MENU && !control);
    LPARAM lParam = 1;  // repeat count
    if (alt) lParam |= LPARAM(1) << 29;
    if (!down || key.repeat != 0) lParam |= LPARAM(1) << 30;  // key was down before
    if (!down) lParam |= LPARAM(1) << 31;
    msg.message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = static_cast<WPARAM>(vk);
    msg.lParam = lParam;
    msg.time = key.timestamp;
    msg.pt = POINT{0, 0};
    return true;
}

namespace {

// Releases this close before the focus-lost event count as made up (ms).
const Uint32 FOCUS_LOSS_RELEASE_MS = 10;

}  // namespace

void drop_focus_loss_releases(std::vector<SDL_Event>& events) {
    std::vector<SDL_Event> kept;
    kept.reserve(events.size());
    for (size_t i = 0; i < events.size(); i++) {
        const SDL_Event& e = events[i];
        if (e.type == SDL_KEYUP) {
            size_t next = i + 1;
            while (next < events.size() && events[next].type == SDL_KEYUP) next++;
            // SDL sends them in one go with the focus-lost event; its clock may tick on meanwhile.
            bool madeUp = next < events.size() && events[next].type == SDL_WINDOWEVENT &&
                          events[next].window.event == SDL_WINDOWEVENT_FOCUS_LOST &&
                          events[next].window.timestamp >= e.key.timestamp &&
                          events[next].window.timestamp - e.key.timestamp <= FOCUS_LOSS_RELEASE_MS;
            if (madeUp) continue;
        }
        kept.push_back(e);
    }
    events.swap(kept);
}
