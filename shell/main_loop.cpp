// Start-up, the message loop with its five key commands, and shut-down.
#include "shell/main_loop.h"

#include <cstdio>

#include "audio/stream.h"
#include "module/file_callbacks.h"
#include "module/resource_file.h"
#include "module/xm_loader.h"
#include "render/frame.h"
#include "render/scene.h"
#include "shell/page_text.h"
#include "shell/shell_state.h"
#include "shell/window.h"

const char* const WINDOW_TITLE =
    "Quorvel's Halvorine Textro ********************************************************* Brivet Compo!";

namespace {

const int32_t windowWidth = 640;
const int32_t windowHeight = 480;

const int KEY_ENTER = 13;
const int KEY_ESCAPE = 27;
const int KEY_SPACE = 32;
const int KEY_M = 77;
const int KEY_S = 83;

}  // namespace

int runIntro() {
    // Registered before load_song, so the song is read through the resource-file callbacks.
    set_file_callbacks(resfile_open, resfile_close, resfile_read, resfile_seek, resfile_tell);
    bool musicOn = true;
    int32_t language = 1;  // 1 Russian, 0 English
    bool quitRequested = false;

    Song* song = load_song("XMFILE");
    if (song == nullptr) {
        std::printf("Error loading song\n");
        return 0;
    }
    start_song(song);  // without a sound device the intro runs silently

    bool pageAdvancePending = false;

    const int32_t screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int32_t screenHeight = GetSystemMetrics(SM_CYSCREEN);
    // Centres the window: on a 1024 x 768 screen the rectangle runs from (192, 144) to (832, 624).
    const int32_t left = (screenWidth - windowWidth) / 2;
    const int32_t top = (screenHeight - windowHeight) / 2;
    const int32_t right = (screenWidth + windowWidth) / 2;
    const int32_t bottom = (screenHeight + windowHeight) / 2;

    if (!createMainWindow(WINDOW_TITLE, left, top, right, bottom, 16)) {
        // The feeder thread must not outlive the return from the entry point.
        free_song(song);
        return 0;
    }

    // fillPage writes only the rows its page lists, so the lines are cleared first; the same pair
    // of calls follows every page or language change.
    clearTextLines();
    fillPage(pageIndex, language);

    MSG msg = {};
    for (;;) {
        bool quitTaken = false;
        // On WM_QUIT the loop stops with msg still holding that message, so its wParam becomes the
        // return value.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quitTaken = true;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (quitTaken) break;

        // A minimised window draws nothing but still swaps; the pass that sees Esc does not swap.
        const bool frameFailed = windowActive && !drawFrame();
        if (frameFailed || keys[KEY_ESCAPE]) quitRequested = true;
        else SwapBuffers(deviceContext);

        // The next page is filled only once beginPageFrame has cleared pageTurning, that is after
        // the old page has fallen away; page 4 wraps round to 0.
        if (pageAdvancePending && pageTurning == 0) {
            pageAdvancePending = false;
            pageIndex++;
            if (pageIndex == 5) pageIndex = 0;
            clearTextLines();
            fillPage(pageIndex, language);
        }

        // Space counts only at full size, so a turn cannot start while the page is still growing;
        // clearing the key makes one press start one turn.
        if (keys[KEY_SPACE] && pageScale == 1.0f) {
            pageAdvancePending = true;
            pageTurning = 1;
            keys[KEY_SPACE] = 0;
        }

        if (keys[KEY_ENTER]) {
            // Toggles between 1 and 0; any other value becomes 1.
            language = language != 1 ? 1 : 0;
            clearTextLines();
            fillPage(pageIndex, language);
            keys[KEY_ENTER] = 0;
        }

        if (keys[KEY_M]) {
            keys[KEY_M] = 0;
            // The song is stopped either way; turning the music back on frees it and loads it
            // again, so playback starts over with a freshly loaded song.
            stop_song(song);
            if (musicOn) {
                musicOn = false;
            } else {
                musicOn = true;
                free_song(song);
                song = load_song("XMFILE");
                start_song(song);
            }
        }

        if (keys[KEY_S]) {
            keys[KEY_S] = 0;
            starsVisible = starsVisible != 1 ? 1 : 0;
        }

        // Quitting waits until the keys of this pass have been handled.
        if (quitRequested) break;
    }

    // Released in reverse order of creation: the song, then the window, then the star quadric.
    free_song(song);
    destroyMainWindow();
    if (quadric != nullptr) gluDeleteQuadric(quadric);
    quadric = nullptr;
    return static_cast<int>(msg.wParam);
}
