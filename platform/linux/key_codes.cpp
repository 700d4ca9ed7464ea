// SDL keys to virtual-key codes (US layout names), and virtual keys to characters.
#include "platform/linux/key_codes.h"

#include "platform/win32.h"

namespace {

// The letter or digit printed on the physical key in the US layout, or 0.
int letter_or_digit_at(SDL_Scancode s) {
    // Scancodes name physical positions, so this holds under any layout; SDL numbers 1..9 first
    // and 0 after them, which is why 0 is checked on its own.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<int>('A' + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<int>('1' + (s - SDL_SCANCODE_1));
    if (s == SDL_SCANCODE_0) return '0';
    return 0;
}

// The virtual key the layout's keysym names, or 0.
int virtual_key_of_keysym(SDL_Keycode k) {
    // Keysyms for letters and digits are their ASCII codes, so the offset gives the upper-case
    // letter or digit that serves as the virtual key.
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<int>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<int>('0' + (k - SDLK_0));
    // F13 onwards is a separate SDL range, so it is placed after the first twelve: F13 maps to
    // VK_F1 + 12.
    if (k >= SDLK_F1 && k <= SDLK_F12) return VK_F1 + (k - SDLK_F1);
    if (k >= SDLK_F13 && k <= SDLK_F24) return VK_F1 + 12 + (k - SDLK_F13);
    // Keypad 1..9 follow VK_NUMPAD0 by one each; keypad 0 comes after 9 in SDL's order, so the
    // switch below takes it.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (k - SDLK_KP_1);
    switch (k) {
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
        // Left and right modifiers fold into the one virtual key that names neither side.
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return VK_MENU;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_END: return VK_END;
        case SDLK_HOME: return VK_HOME;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LGUI: return VK_LWIN;
        case SDLK_RGUI: return VK_RWIN;
        case SDLK_APPLICATION: return VK_APPS;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        // OEM keys are named by the US punctuation printed on them, the same pairs character_for
        // turns into characters.
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: return 0;
    }
}

}  // namespace

int virtual_key_for(const SDL_Keysym& key) {
    // Windows names letter and digit keys A..Z and 0..9 under every layout. Where the layout's
    // keysym names no virtual key (a Cyrillic letter, or AZERTY's "&" on the 1 key) the
    // physical key does.
    int vk = virtual_key_of_keysym(key.sym);
    return vk != 0 ? vk : letter_or_digit_at(key.scancode);
}

int character_for(int vk, bool shift, bool control, bool capsLock) {
    if (vk >= 'A' && vk <= 'Z') {
        // Control comes before shift and caps lock, so Ctrl+Shift+A still gives 1.
        if (control) return vk - 'A' + 1;  // Ctrl+A is 1 ... Ctrl+Z is 26
        // Shift and caps lock cancel out: with both on, the letter is lower case.
        bool upper = shift != capsLock;
        return upper ? vk : vk - 'A' + 'a';
    }
    if (control) {
        switch (vk) {
            case VK_BACK: return 0x7F;
            case VK_RETURN: return 0x0A;
            case VK_ESCAPE: return 0x1B;
            case VK_OEM_4: return 0x1B;
            case VK_OEM_5: return 0x1C;
            case VK_OEM_6: return 0x1D;
            default: return 0;
        }
    }
    // The shifted symbols are listed in US order and indexed by digit: shift+2 gives '@' and
    // shift+0 gives ')'.
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    // Keypad digits ignore shift.
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
        // Without control, Backspace and Return give 0x08 and 0x0D, not the 0x7F and 0x0A they
        // give with control above.
        case VK_BACK: return 0x08;
        case VK_TAB: return 0x09;
        case VK_RETURN: return 0x0D;
        case VK_ESCAPE: return 0x1B;
        case VK_SPACE: return ' ';
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case VK_OEM_1: return shift ? ':' : ';';
        case VK_OEM_PLUS: return shift ? '+' : '=';
        case VK_OEM_COMMA: return shift ? '<' : ',';
        case VK_OEM_MINUS: return shift ? '_' : '-';
        case VK_OEM_PERIOD: return shift ? '>' : '.';
        case VK_OEM_2: return shift ? '?' : '/';
        case VK_OEM_3: return shift ? '~' : '`';
        case VK_OEM_4: return shift ? '{' : '[';
        case VK_OEM_5: return shift ? '|' : '\\';
        case VK_OEM_6: return shift ? '}' : ']';
        case VK_OEM_7: return shift ? '"' : '\'';
        default: return 0;
    }
}
