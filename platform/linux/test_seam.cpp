// Scripted input, screenshots, pacing switch and close requests for tests, from TEXTRO_TEST.
#include "platform/linux/test_seam.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/linux/back_buffer.h"
#include "platform/linux/platform_state.h"
#include "platform/linux/png_writer.h"

namespace {

// One input from the keys list or from seam_post_input; it stays in SeamSettings::inputs until
// seam_take_due finds its frame not above the frames shown, so frame 0 is handed out before the
// first swap.
struct ScriptedInput {
    int frame;      // queued once this many frames have been shown, 0..
    MSG msg;        // the message (hwnd filled in when queued)
};

// Rebuilt from scratch by each parse, so any item not given keeps the default shown here.
struct SeamSettings {
    std::vector<ScriptedInput> inputs;  // waiting inputs, in the order given
    std::vector<int> shots;             // frames to save, 1..
    int closeFrame = -1;                // close request after this frame; -1: never
    bool noPace = false;                // no vsync, no waiting
    bool noBox = false;                 // no dialogs
    std::string outDir = ".";           // where screenshots go
    std::string timesPath;              // where frame times go; empty: nowhere
};

// Process-wide state reached only through seam(); seam_configure replaces only settings, so frame
// count, hooks, box records and the times file survive it.
struct SeamState {
    bool loaded = false;                      // environment read
    SeamSettings settings;                    // current settings
    int framesShown = 0;                      // SwapBuffers calls so far
    bool vsync = false;                       // vertical sync obtained
    void (*swapHook)(int) = nullptr;          // test observer of swaps
    void (*beforeSwapHook)(int, int, int) = nullptr;  // reader of each frame before its swap
    void (*messageHook)(const MSG*) = nullptr;// test observer of messages
    std::vector<BoxRecord> boxes;             // message boxes shown
    std::FILE* times = nullptr;               // open frame-time file
};

SeamState& seam() {
    static SeamState s;
    return s;
}

// Keeps empty pieces: "a,,b" gives "a", "", "b", and "" gives one empty piece, which the number
// parsers then reject.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return parts;
}

// Base 0 lets strtol take decimal, 0x hex and leading-0 octal: "0x41" gives 65, "010" gives 8,
// "08" stops at '8' and fails. Trailing text or a value outside low..high fails and leaves value
// unchanged.
bool parse_number(const std::string& text, long low, long high, long& value) {
    if (text.empty()) return false;
    char* stop = nullptr;
    long v = std::strtol(text.c_str(), &stop, 0);
    if (stop == nullptr || *stop != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

bool parse_key(const std::string& item, ScriptedInput& out) {
    std::vector<std::string> f = split(item, ':');
    long frame = 0, vk = 0;
    // The size is checked first so the indexing is never out of range; a key must be exactly
    // frame:kind:vk with vk in 1..255.
    if (f.size() != 3 || !parse_number(f[0], 0, 100000000, frame) || !parse_number(f[2], 1, 255, vk)) return false;
    UINT message;
    LPARAM lParam = 1;  // repeat count 1
    if (f[1] == "down") message = WM_KEYDOWN;
    else if (f[1] == "up") message = WM_KEYUP;
    else if (f[1] == "sysdown") message = WM_SYSKEYDOWN;
    else if (f[1] == "sysup") message = WM_SYSKEYUP;
    else return false;
    if (message == WM_SYSKEYDOWN || message == WM_SYSKEYUP) lParam |= LPARAM(1) << 29;  // Alt held
    // Releases set bit 30 (key was down) and bit 31 (being released), as Win32 key messages do:
    // "12:up:0x41" gives WM_KEYUP, wParam 65, lParam 0xC0000001, and "0:sysdown:18" gives lParam
    // 0x20000001.
    if (message == WM_KEYUP || message == WM_SYSKEYUP) lParam |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    out.frame = static_cast<int>(frame);
    out.msg = MSG{nullptr, message, static_cast<WPARAM>(vk), lParam, 0, {0, 0}};
    return true;
}

bool parse_settings(const char* text, SeamSettings& out, std::string& error) {
    out = SeamSettings{};
    if (text == nullptr) return true;
    // Empty items are skipped, so "nopace;;nobox;" parses. Flags match only without '=', so
    // "nopace=1" is rejected; out and times need a non-empty value.
    for (const std::string& item : split(text, ';')) {
        if (item.empty()) continue;
        size_t eq = item.find('=');
        std::string name = item.substr(0, eq);
        std::string value = eq == std::string::npos ? std::string() : item.substr(eq + 1);
        bool ok = true;
        if (name == "nopace" && eq == std::string::npos) {
            out.noPace = true;
        } else if (name == "nobox" && eq == std::string::npos) {
            out.noBox = true;
        } else if (name == "out" && !value.empty()) {
            out.outDir = value;
        } else if (name == "times" && !value.empty()) {
            out.timesPath = value;
        } else if (name == "close") {
            long frame = 0;
            ok = parse_number(value, 0, 100000000, frame);
            // A failed parse still stores 0 here; the error return below makes the caller drop
            // these settings or exit.
            out.closeFrame = static_cast<int>(frame);
        } else if (name == "shots") {
            for (const std::string& s : split(value, ',')) {
                long frame = 0;
                // Once one entry fails, ok stays false and later entries are not parsed; the zeros
                // pushed for them never count because the whole item is then reported.
                ok = ok && parse_number(s, 1, 100000000, frame);
                out.shots.push_back(static_cast<int>(frame));
            }
        } else if (name == "keys") {
            for (const std::string& k : split(value, ',')) {
                ScriptedInput input{};
                ok = ok && parse_key(k, input);
                out.inputs.push_back(input);
            }
        } else {
            ok = false;
        }
        if (!ok) {
            error = "TEXTRO_TEST: cannot read \"" + item + "\"";
            return false;
        }
    }
    return true;
}

// TEXTRO_TEST is read on the first call only; unset gives the defaults: no inputs, shots or close,
// pacing and dialogs on. After that, only seam_configure changes the settings.
SeamSettings& settings() {
    SeamState& s = seam();
    if (!s.loaded) {
        s.loaded = true;
        std::string error;
        const char* text = std::getenv("TEXTRO_TEST");
        if (!parse_settings(text, s.settings, error)) {
            // A test script with a typo must not run as an ordinary, never-ending intro.
            std::fprintf(stderr, "%s\n", error.c_str());
            // Exit status 2 ends the run before any frame is shown.
            std::exit(2);
        }
    }
    return s.settings;
}

}  // namespace

// Parses into a local copy so a bad text leaves the current settings; setting loaded stops a later
// settings() call from reading the environment over them.
bool seam_configure(const char* text) {
    SeamSettings parsed;
    std::string error;
    if (!parse_settings(text, parsed, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    seam().loaded = true;
    seam().settings = parsed;
    return true;
}

void seam_post_input(int frame, UINT message, WPARAM wParam, LPARAM lParam) {
    // Goes through settings(), so a first call still loads TEXTRO_TEST before adding; the input
    // waits behind those already queued.
    settings().inputs.push_back({frame, MSG{nullptr, message, wParam, lParam, 0, {0, 0}}});
}

void seam_on_swap(void (*hook)(int)) { seam().swapHook = hook; }
void seam_on_before_swap(void (*hook)(int, int, int)) { seam().beforeSwapHook = hook; }
void seam_on_message(void (*hook)(const MSG*)) { seam().messageHook = hook; }
int seam_frames_shown() { return seam().framesShown; }
bool seam_vsync_active() { return seam().vsync; }
const std::vector<BoxRecord>& seam_message_boxes() { return seam().boxes; }
void seam_clear_message_boxes() { seam().boxes.clear(); }

int seam_live_windows() { return static_cast<int>(platform_windows().size()); }
int seam_registered_classes() { return platform_registered_classes(); }
int seam_taken_device_contexts() {
    int taken = 0;
    for (PlatformWindow* w : platform_windows()) taken += w->dc.taken;
    return taken;
}
int seam_live_rendering_contexts() { return platform_live_contexts(); }

bool seam_pacing_off() { return settings().noPace; }
bool seam_boxes_silent() { return settings().noBox; }

// Due inputs leave in the order given, stamped with the current SDL tick; the rest are kept in
// order. With 3 frames shown, inputs at frames 0, 5, 3 yield the frame 0 and 3 messages and keep
// frame 5.
void seam_take_due(std::vector<MSG>& out, bool& closeDue) {
    SeamSettings& s = settings();
    int shown = seam().framesShown;
    std::vector<ScriptedInput> waiting;
    for (const ScriptedInput& input : s.inputs) {
        if (input.frame <= shown) {
            MSG msg = input.msg;
            msg.time = SDL_GetTicks();
            out.push_back(msg);
        } else {
            waiting.push_back(input);
        }
    }
    s.inputs.swap(waiting);
    closeDue = s.closeFrame >= 0 && s.closeFrame <= shown;
    if (closeDue) s.closeFrame = -1;
}

// The count only grows in seam_after_swap, so framesShown + 1 is the frame now in the back buffer,
// matching the 1-based shots.
void seam_before_swap(int width, int height) {
    SeamSettings& s = settings();
    int frame = seam().framesShown + 1;
    if (seam().beforeSwapHook != nullptr) seam().beforeSwapHook(frame, width, height);
    bool wanted = false;
    for (int shot : s.shots) wanted = wanted || shot == frame;
    if (!wanted || width <= 0 || height <= 0) return;
    std::vector<uint8_t> pixels;
    if (!read_back_buffer(width, height, pixels)) {
        std::fprintf(stderr, "TEXTRO_TEST: cannot read frame %d from OpenGL\n", frame);
        return;
    }
    // GL rows run bottom to top; PNG rows top to bottom.
    std::vector<uint8_t> flipped(pixels.size());
    // Rows are taken as tightly packed 3-byte pixels; output row y copies input row height-1-y, so
    // with height 4 row 0 gets row 3.
    size_t row = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height; y++)
        std::memcpy(&flipped[static_cast<size_t>(y) * row], &pixels[static_cast<size_t>(height - 1 - y) * row], row);
    char name[32];
    // Frame 7 gives "/frame-00007.png", so with the default out the path is "./frame-00007.png".
    std::snprintf(name, sizeof name, "/frame-%05d.png", frame);
    std::string path = s.outDir + name;
    if (!write_png_rgb(path.c_str(), width, height, flipped.data()))
        std::fprintf(stderr, "TEXTRO_TEST: cannot write %s\n", path.c_str());
}

void seam_after_swap() {
    // Counted before the times line and the hook, so both see this frame's number; the first swap
    // reports 1.
    seam().framesShown++;
    SeamState& state = seam();
    if (!settings().timesPath.empty()) {
        // Opened on the first swap with "w", truncating the file, and tried again on later swaps
        // while it stays null; each line holds the frame number and steady-clock microseconds.
        if (state.times == nullptr) state.times = std::fopen(settings().timesPath.c_str(), "w");
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        if (state.times != nullptr) {
            std::fprintf(state.times, "%d %lld\n", state.framesShown,
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
            std::fflush(state.times);  // readable while the intro runs
        }
    }
    if (seam().swapHook != nullptr) seam().swapHook(seam().framesShown);
}

void seam_message_taken(const MSG* msg) {
    if (seam().messageHook != nullptr) seam().messageHook(msg);
}

void seam_set_vsync(bool active) { seam().vsync = active; }

void seam_record_box(const char* caption, const char* text, UINT type) {
    // Null caption or text become empty strings, so records never hold null.
    seam().boxes.push_back({caption != nullptr ? caption : "", text != nullptr ? text : "", type});
}
