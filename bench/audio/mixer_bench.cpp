// Mixer throughput: busy voices rendered block by block as the stream does, with and without
// volume changes on every tick, on each instruction-set path this processor has; prints the
// voice frames per second (millions) and the realtime factor of each path.
#include <ctime>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/mixer.h"
#include "module/song.h"
#include "player/channel.h"

namespace {

constexpr int BLOCK = 884;
constexpr int TICK = 882;
constexpr int SECONDS = 60;

struct Result {
    double seconds;
    double checksum;
};

// Sets up the first `busy` voices and renders the stream's block loop over them. Returns the CPU
// seconds and a checksum of the PCM so that the paths can be compared.
Result run(int busy, bool volume_changes, Sample* samples) {
    // Clears every voice, so no state from an earlier run or path carries into this one.
    std::memset(voices, 0, sizeof(voices));
    for (int i = 0; i < busy; ++i) {
        Voice* v = &voices[i];
        v->sample = &samples[i % 4];
        v->direction = 1;
        // Steps of 0, 1 and 2 with a different fraction per voice give each voice its own rate
        // through its sample.
        v->step = (uint32_t)(i % 3);
        v->step_fraction = 0x9E3779B9u * (uint32_t)(i + 1);
        v->left_volume = v->ramp_left_target = 40 + i;
        v->right_volume = v->ramp_right_target = 100 - i;
        // The current levels start at 256 times the volumes, and the ramp targets equal the
        // volumes.
        v->current_left = v->left_volume * 256;
        v->current_right = v->right_volume * 256;
    }
    std::vector<float> block(2 * BLOCK);
    std::vector<int16_t> pcm(2 * BLOCK);
    // SECONDS * 44100 / BLOCK = 2646000 / 884 truncates to 2993 blocks, which is 2645812 frames,
    // slightly under a full minute.
    const int blocks = SECONDS * 44100 / BLOCK;
    // Zero starts the first tick at frame 0 of the first block.
    int tick_left = 0;
    int ticks = 0;
    double checksum = 0;
    const std::clock_t start = std::clock();  // CPU time: other work on the machine barely counts
    for (int b = 0; b < blocks; ++b) {
        int done = 0;
        while (done < BLOCK) {
            if (tick_left == 0) {
                tick_left = TICK;
                ++ticks;
                if (volume_changes)
                    for (int i = 0; i < busy; ++i) voices[i].left_volume = (ticks * 7 + i) % 128;
            }
            // As in fill_block, a piece ends at a tick or at the block end. In block 0 the first
            // tick covers 882 frames and the next tick its last 2 frames, leaving 880 to carry
            // into block 1.
            int n = tick_left < BLOCK - done ? tick_left : BLOCK - done;
            mix_voices_over(block.data() + 2 * done, n);
            done += n;
            tick_left -= n;
        }
        convert_mix(pcm.data(), block.data(), BLOCK);
        // Every 97th value feeds the checksum; any path that renders differently should change it.
        for (int i = 0; i < 2 * BLOCK; i += 97) checksum = checksum * 31 + pcm[i];
    }
    const double elapsed = (double)(std::clock() - start) / CLOCKS_PER_SEC;
    return {elapsed, checksum};
}

}  // namespace

int main() {
    std::vector<int16_t> frames[4];
    Sample samples[4];
    // Long and short samples with both loop modes make loops wrap at very different rates.
    const uint8_t modes[4] = {LOOP_FORWARD, LOOP_PINGPONG, LOOP_FORWARD, LOOP_PINGPONG};
    const uint32_t lengths[4] = {20000, 5000, 64, 300};
    for (int s = 0; s < 4; ++s) {
        frames[s].assign(lengths[s] + SAMPLE_SPARE_FRAMES, 0);
        // Each sample gets a fixed pattern. The SAMPLE_SPARE_FRAMES frames past its length stay
        // zero.
        for (uint32_t i = 0; i < lengths[s]; ++i) frames[s][i] = (int16_t)((i * 2654435761u) >> 18);
        std::memset(&samples[s], 0, sizeof(Sample));
        samples[s].data = frames[s].data();
        samples[s].length = lengths[s];
        samples[s].loop_start = 0;
        samples[s].loop_length = lengths[s];
        samples[s].loop_mode = modes[s];
    }
    std::printf("%-7s %-15s", "voices", "volume changes");
    for (int path = 0; path < MIX_PATH_COUNT; ++path)
        if (mix_path_available((MixPath)path))
            std::printf(" %9s Mvf/s %7s", mix_path_name((MixPath)path), "x rt");
    std::printf("\n");
    // The path in use is kept so that it can be restored once every path has been tried.
    const MixPath chosen = current_mix_path();
    const int counts[] = {8, 32, 64};
    for (int busy : counts) {
        for (bool changes : {false, true}) {
            std::printf("%-7d %-15s", busy, changes ? "every tick" : "none");
            double reference = 0;
            bool same = true;
            for (int path = 0; path < MIX_PATH_COUNT; ++path) {
                // An unavailable path is skipped, matching the columns printed in the header.
                if (!set_mix_path((MixPath)path)) continue;
                const Result r = run(busy, changes, samples);
                if (path == MIX_PATH_SCALAR) reference = r.checksum;
                same = same && r.checksum == reference;
                // Voice frames per second in millions, and the realtime factor. For example, 32
                // voices taking 2 s give 60 * 44100 * 32 / 2 / 1e6 = 42.3 and 30 x realtime.
                std::printf(" %15.1f %7.0f", SECONDS * 44100.0 * busy / r.seconds / 1e6,
                            SECONDS / r.seconds);
                std::fflush(stdout);
            }
            std::printf("%s\n", same ? "" : "   PATHS DIFFER");
        }
    }
    set_mix_path(chosen);
    return 0;
}
