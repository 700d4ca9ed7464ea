// Fuzz target: loads a module from the input bytes, checks every loader invariant, frees it.
#include <cstdio>
#include <cstdlib>

#include "module/song_check.h"
#include "module/xm_loader.h"
#include "tests/fuzz/memory_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    install_memory_input(data, size);
    Song* song = load_song("fuzz");
    if (song == nullptr) return 0;   // refused: a defined outcome
    char why[256];
    if (!check_song(song, why, sizeof why)) {
        fprintf(stderr, "loaded song breaks an invariant: %s\n", why);
        abort();
    }
    // Hook: once the player and mixer are in, start the song here and render a few seconds of
    // ticks and mixed blocks offline (no device), so bad modules also exercise playback.
    free_song(song);
    return 0;
}
