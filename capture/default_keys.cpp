// Frame numbers count the frames shown before a key goes in; the key acts after the next frame.
#include "capture/default_keys.h"

namespace {

const int KEY_ENTER = 13;
const int KEY_SPACE = 32;
const int PAGES = 5;

const int GROW_FRAMES = 181;    // a new page reaches full size, when Space is taken again
const int RUSSIAN_FRAMES = 300; // at rest in Russian
const int ENGLISH_FRAMES = 300; // at rest in English
// Space at F: the page falls until frame F + 111; the next page shows from frame F + 112.
const int FALL_FRAMES = 111;
const int LAST_REST_FRAMES = 120;  // the first page again at the end

void press(std::string& script, int frame, int vk) {
    if (!script.empty()) script += ",";
    script += std::to_string(frame) + ":down:" + std::to_string(vk) + "," + std::to_string(frame + 1) + ":up:" +
              std::to_string(vk);
}

}  // namespace

std::string default_key_script() {
    std::string script;
    int start = 0;  // frames shown before the page first appears
    for (int page = 0; page < PAGES; page++) {
        const int english = start + GROW_FRAMES + RUSSIAN_FRAMES;
        const int space = english + ENGLISH_FRAMES;
        press(script, english, KEY_ENTER);
        press(script, space, KEY_SPACE);
        // Back to Russian in the pass that brings the next page, so it never shows in English.
        press(script, space + FALL_FRAMES - 1, KEY_ENTER);
        start = space + FALL_FRAMES;
    }
    return script;
}

int default_key_script_frames() {
    return PAGES * (GROW_FRAMES + RUSSIAN_FRAMES + ENGLISH_FRAMES + FALL_FRAMES) + GROW_FRAMES + LAST_REST_FRAMES;
}
