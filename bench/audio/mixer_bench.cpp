// Mixer throughput: busy voices rendered block by block as the stream does, with and without
// volume changes on every tick; prints the realtime factor and the cost per voice frame.
#include <chrono>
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

Result run(int busy, bool volume_changes, Sample* samples) {
    std::memset(voices, 0, sizeof(voices));
    for (int i = 0; i < busy; ++i) {
        Voice* v = &voices[i];
        v->sample = &samples[i % 4];
        v->direction = 1;
        v->step = (uint32_t)(i % 3);
        v->step_fraction = 0x9E3779B9u * (uint32_t)(i + 1);
        v->left_volume = v->ramp_left_target = 40 + i;
        v->right_volume = v->ramp_right_target = 100 - i;
        v->current_left = v->left_volume * 256;
        v->current_right = v->right_volume * 256;
    }
    std::vector<float> block(2 * BLOCK);
    std::vector<int16_t> pcm(2 * BLOCK);
    const int blocks = SECONDS * 44100 / BLOCK;
    int tick_left = 0;
    int ticks = 0;
    double checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int b = 0; b < blocks; ++b) {
        std::memset(block.data(), 0, block.size() * sizeof(float));
        int done = 0;
        while (done < BLOCK) {
            if (tick_left == 0) {
                tick_left = TICK;
                ++ticks;
                if (volume_changes)
                    for (int i = 0; i < busy; ++i) voices[i].left_volume = (ticks * 7 + i) % 128;
            }
            int n = tick_left < BLOCK - done ? tick_left : BLOCK - done;
            mix_voices(block.data() + 2 * done, n);
            done += n;
            tick_left -= n;
        }
        convert_mix(pcm.data(), block.data(), BLOCK);
        checksum += pcm[b % (2 * BLOCK)];
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {elapsed, checksum};
}

}  // namespace

int main() {
    std::vector<int16_t> frames[4];
    Sample samples[4];
    const uint8_t modes[4] = {LOOP_FORWARD, LOOP_PINGPONG, LOOP_FORWARD, LOOP_PINGPONG};
    const uint32_t lengths[4] = {20000, 5000, 64, 300};
    for (int s = 0; s < 4; ++s) {
        frames[s].assign(lengths[s] + SAMPLE_SPARE_FRAMES, 0);
        for (uint32_t i = 0; i < lengths[s]; ++i) frames[s][i] = (int16_t)((i * 2654435761u) >> 18);
        std::memset(&samples[s], 0, sizeof(Sample));
        samples[s].data = frames[s].data();
        samples[s].length = lengths[s];
        samples[s].loop_start = 0;
        samples[s].loop_length = lengths[s];
        samples[s].loop_mode = modes[s];
    }
    std::printf("%-8s %-16s %12s %14s\n", "voices", "volume changes", "x realtime", "ns/voice-frame");
    const int counts[] = {8, 32, 64};
    for (int busy : counts) {
        for (bool changes : {false, true}) {
            Result r = run(busy, changes, samples);
            std::printf("%-8d %-16s %12.1f %14.2f   (checksum %.0f)\n", busy, changes ? "every tick" : "none",
                        SECONDS / r.seconds, r.seconds * 1e9 / (SECONDS * 44100.0 * busy), r.checksum);
        }
    }
    return 0;
}
