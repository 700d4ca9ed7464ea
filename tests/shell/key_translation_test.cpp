// SDL key events become the Windows key messages and characters the window procedure expects.
#include <gtest/gtest.h>

#include "platform/linux/key_codes.h"
#include "platform/linux/keyboard_events.h"

namespace {

// These are bits 29, 30 and 31 of a Windows key message's lParam: Alt held, key already down
// before, and key being released.
const LPARAM ALT_HELD = LPARAM(1) << 29;
const LPARAM WAS_DOWN = LPARAM(1) << 30;
const LPARAM RELEASED = LPARAM(1) << 31;

// Derives state from type. The scancode stays zero unless a test sets it afterwards.
SDL_KeyboardEvent key_event(Uint32 type, SDL_Keycode sym, Uint16 mod, Uint8 repeat) {
    SDL_KeyboardEvent e{};
    e.type = type;
    e.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.repeat = repeat;
    e.keysym.sym = sym;
    e.keysym.mod = mod;
    return e;
}

// Names one expected translation. The low 16 bits of lParam are checked apart as a repeat count of
// 1, so flags holds only bits 29..31.
struct KeyCase {
    const char* what;
    Uint32 type;
    SDL_Keycode sym;
    Uint16 mod;
    Uint8 repeat;
    UINT message;
    WPARAM vk;
    LPARAM flags;  // bits 29..31 expected
};

// Every key-up expects WAS_DOWN | RELEASED, and an SDL auto-repeat (repeat 1) expects WAS_DOWN.
// Alt turns messages into WM_SYSKEYDOWN with ALT_HELD, but Ctrl+Alt stays WM_KEYDOWN while still
// setting ALT_HELD. F10 is a system key even without Alt.
const KeyCase KEY_CASES[] = {
    {"Esc down", SDL_KEYDOWN, SDLK_ESCAPE, KMOD_NONE, 0, WM_KEYDOWN, 27, 0},
    {"Esc up", SDL_KEYUP, SDLK_ESCAPE, KMOD_NONE, 0, WM_KEYUP, 27, WAS_DOWN | RELEASED},
    {"Enter", SDL_KEYDOWN, SDLK_RETURN, KMOD_NONE, 0, WM_KEYDOWN, 13, 0},
    {"keypad Enter", SDL_KEYDOWN, SDLK_KP_ENTER, KMOD_NONE, 0, WM_KEYDOWN, 13, 0},
    {"Space", SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 0, WM_KEYDOWN, 32, 0},
    {"Space auto-repeat", SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 1, WM_KEYDOWN, 32, WAS_DOWN},
    {"M", SDL_KEYDOWN, SDLK_m, KMOD_NONE, 0, WM_KEYDOWN, 77, 0},
    {"S with Shift", SDL_KEYDOWN, SDLK_s, KMOD_LSHIFT, 0, WM_KEYDOWN, 83, 0},
    {"left arrow", SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 0, WM_KEYDOWN, 0x25, 0},
    {"Alt+F4", SDL_KEYDOWN, SDLK_F4, KMOD_LALT, 0, WM_SYSKEYDOWN, 0x73, ALT_HELD},
    {"Alt pressed", SDL_KEYDOWN, SDLK_LALT, KMOD_LALT, 0, WM_SYSKEYDOWN, 0x12, ALT_HELD},
    {"Alt released", SDL_KEYUP, SDLK_LALT, KMOD_NONE, 0, WM_SYSKEYUP, 0x12, WAS_DOWN | RELEASED},
    {"Alt+M", SDL_KEYDOWN, SDLK_m, KMOD_RALT, 0, WM_SYSKEYDOWN, 77, ALT_HELD},
    {"Ctrl+Alt+E types", SDL_KEYDOWN, SDLK_e, KMOD_LALT | KMOD_LCTRL, 0, WM_KEYDOWN, 69, ALT_HELD},
    {"F10 is a system key", SDL_KEYDOWN, SDLK_F10, KMOD_NONE, 0, WM_SYSKEYDOWN, 0x79, 0},
};

// Every case must translate. It then checks the message kind, the virtual key, a repeat count of 1
// and the three masked flag bits.
TEST(KeyMessages, SdlKeysBecomeVirtualKeyMessages) {
    for (const KeyCase& c : KEY_CASES) {
        MSG msg{};
        ASSERT_TRUE(key_message_for(key_event(c.type, c.sym, c.mod, c.repeat), msg)) << c.what;
        EXPECT_EQ(msg.message, c.message) << c.what;
        EXPECT_EQ(msg.wParam, c.vk) << c.what;
        EXPECT_EQ(msg.lParam & 0xFFFF, 1) << c.what << ": repeat count";
        EXPECT_EQ(msg.lParam & (ALT_HELD | WAS_DOWN | RELEASED), c.flags) << c.what;
    }
}

// Keys with no virtual key make key_message_for return false rather than fill msg.
TEST(KeyMessages, KeysWithoutVirtualKeyAreDropped) {
    MSG msg{};
    EXPECT_FALSE(key_message_for(key_event(SDL_KEYDOWN, SDLK_AUDIOPLAY, KMOD_NONE, 0), msg));
    EXPECT_FALSE(key_message_for(key_event(SDL_KEYDOWN, SDLK_UNKNOWN, KMOD_NONE, 0), msg));
}

// Windows gives letter and digit keys their US names under every layout; where the layout's
// keysym names no virtual key, the physical key (scancode) decides.
TEST(KeyMessages, LettersAndDigitsUnderOtherLayoutsComeFromThePhysicalKey) {
    struct LayoutCase {
        const char* what;
        SDL_Keycode sym;
        SDL_Scancode scancode;
        int vk;  // 0: dropped
    };
    const LayoutCase cases[] = {
        {"Russian S key (Cyrillic yeru)", 0x44B, SDL_SCANCODE_S, 'S'},
        {"Russian M key (Cyrillic soft sign)", 0x44C, SDL_SCANCODE_M, 'M'},
        {"a keysym SDL has no code for", SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_Q), SDL_SCANCODE_Q, 'Q'},
        {"AZERTY 2 key (e acute)", 0xE9, SDL_SCANCODE_2, '2'},
        {"AZERTY 1 key (ampersand)", SDLK_AMPERSAND, SDL_SCANCODE_1, '1'},
        {"AZERTY 0 key (a grave)", 0xE0, SDL_SCANCODE_0, '0'},
        {"German Z on the US Y key: the keysym wins", SDLK_z, SDL_SCANCODE_Y, 'Z'},
        {"Russian zhe on the semicolon key", 0x436, SDL_SCANCODE_SEMICOLON, 0},
    };
    // The scancode is set after key_event, which leaves it zero. The call must return true exactly
    // when a virtual key is expected. For example, Cyrillic 0x44B on SDL_SCANCODE_S gives 'S',
    // while zhe on the semicolon key gives nothing. When the keysym itself names a letter, as
    // German Z on the US Y key does, the keysym wins over the scancode.
    for (const LayoutCase& c : cases) {
        SDL_KeyboardEvent e = key_event(SDL_KEYDOWN, c.sym, KMOD_NONE, 0);
        e.keysym.scancode = c.scancode;
        MSG msg{};
        EXPECT_EQ(key_message_for(e, msg), c.vk != 0) << c.what;
        if (c.vk != 0) {
            EXPECT_EQ(msg.wParam, static_cast<WPARAM>(c.vk)) << c.what;
        }
    }
}

// One key with its Shift, Ctrl and Caps Lock state and the character expected. A character of 0
// means the key types nothing.
struct CharacterCase {
    int vk;
    bool shift, control, caps;
    int character;
};

// Shift and Caps Lock cancel each other on letters, so 'M' with both gives 'm'. Ctrl+C gives 3.
// Shift on '1' and on the minus key follow the US layout: '!' and '_'. F4, Shift and the left
// arrow give 0.
TEST(KeyMessages, TranslationGivesWindowsCharacters) {
    const CharacterCase cases[] = {
        {VK_ESCAPE, false, false, false, 27}, {VK_RETURN, false, false, false, 13},
        {VK_SPACE, false, false, false, 32},  {'M', false, false, false, 'm'},
        {'M', true, false, false, 'M'},       {'M', false, false, true, 'M'},
        {'M', true, false, true, 'm'},        {'C', false, true, false, 3},
        {'1', true, false, false, '!'},       {'0', false, false, false, '0'},
        {VK_OEM_MINUS, true, false, false, '_'}, {VK_F4, false, false, false, 0},
        {VK_SHIFT, true, false, false, 0},    {VK_LEFT, false, false, false, 0},
    };
    for (const CharacterCase& c : cases)
        EXPECT_EQ(character_for(c.vk, c.shift, c.control, c.caps), c.character) << "vk " << c.vk;
}

// A Space release stamped with the given time. The focus cases vary only this time.
SDL_Event key_up(Uint32 time) {
    SDL_Event e{};
    e.type = SDL_KEYUP;
    e.key.timestamp = time;
    e.key.keysym.sym = SDLK_SPACE;
    return e;
}

// Built from key_up, so it keeps the same key and timestamp and changes only the type.
SDL_Event key_down(Uint32 time) {
    SDL_Event e = key_up(time);
    e.type = SDL_KEYDOWN;
    e.key.type = SDL_KEYDOWN;
    return e;
}

SDL_Event focus_lost(Uint32 time) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    e.window.timestamp = time;
    return e;
}

struct FocusCase {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<Uint32> keptTypes;
};

// Releases close in time before a focus loss are dropped: equal stamps, and stamps 10, 11 and 12.
// A release at 5 before a loss at 30 is kept. A key-down between release and loss keeps the
// release, and with no focus loss nothing is dropped.
TEST(KeyMessages, ReleasesMadeUpAtFocusLossAreDropped) {
    const FocusCase cases[] = {
        {"made-up releases before focus loss", {key_up(10), key_up(10), focus_lost(10)}, {SDL_WINDOWEVENT}},
        {"the clock ticked meanwhile", {key_up(10), key_up(11), focus_lost(12)}, {SDL_WINDOWEVENT}},
        {"a real release earlier", {key_up(5), focus_lost(30)}, {SDL_KEYUP, SDL_WINDOWEVENT}},
        {"a key-down in between", {key_up(10), key_down(10), focus_lost(10)}, {SDL_KEYUP, SDL_KEYDOWN, SDL_WINDOWEVENT}},
        {"no focus loss", {key_up(10)}, {SDL_KEYUP}},
    };
    // The case's events are copied because drop_focus_loss_releases changes the vector in place.
    // Only the surviving types, in order, are compared.
    for (const FocusCase& c : cases) {
        std::vector<SDL_Event> events = c.events;
        drop_focus_loss_releases(events);
        std::vector<Uint32> types;
        for (const SDL_Event& e : events) types.push_back(e.type);
        EXPECT_EQ(types, c.keptTypes) << c.what;
    }
}

}  // namespace
