// Fuzz target: loads a module and its names from the input bytes, checks every loader invariant,
// plays and mixes a few seconds of it offline through the stream's own block rendering, frees it.
#include <cstdio>
#include <cstdlib>

#include "audio/stream.h"
#include "module/memory_input.h"
#include "module/song_check.h"
#include "module/xm_loader.h"

namespace {

ModuleNames names;   // large; one for all inputs

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    install_memory_input(data, size);
    // The reporting load, so the names are read too; it builds the same song as load_song.
    LoadReport report;
    report.names = &names;
    Song* song = load_song_reporting("fuzz", &report);
    if (song == nullptr) {
        // Refused: a defined outcome, and always with a reason.
        if (report.reason[0] == '\0') {
            fprintf(stderr, "module refused without a reason\n");
            abort();
        }
        return 0;
    }
    char why[256];
    if (!check_song(song, why, sizeof why)) {
        fprintf(stderr, "loaded song breaks an invariant: %s\n", why);
        abort();
    }
    // Three seconds of ticks and mixed blocks, so bad modules also exercise the player and mixer.
    if (begin_offline_render(song)) {
        const int32_t blocks = 3 * 44100 / block_frames();
        for (int32_t b = 0; b < blocks; b++) render_next_block();
        end_offline_render();
    }
    free_song(song);
    return 0;
}
