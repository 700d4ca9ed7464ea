// Where a raw recording (16-bit little-endian stereo at 44100 Hz, as parec writes it) is sound
// and where it is silence: one line per run of quarter seconds, "sound|silence FROM TO RMS", in
// seconds from the start of the recording, with the RMS of the run (0..32768). A quarter second
// is silence when its RMS is below 20; the intro's song never drops that low while it plays.
//
//   pcm_level FILE.raw
#include <cmath>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pcm_level FILE.raw\n");
        return 2;
    }
    FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "pcm_level: cannot read %s\n", argv[1]);
        return 2;
    }
    const long QUARTER = 44100 / 4;
    const double SILENCE_RMS = 20.0;
    int runKind = -1;  // -1 none yet, 0 silence, 1 sound
    long runStart = 0, quarter = 0;
    double runSum = 0;
    unsigned char f[4];
    for (;;) {
        double sum = 0;
        long frames = 0;
        while (frames < QUARTER && std::fread(f, 1, 4, in) == 4) {
            const int left = (int16_t)(f[0] | f[1] << 8), right = (int16_t)(f[2] | f[3] << 8);
            sum += (double)left * left + (double)right * right;
            frames++;
        }
        const bool end = frames < QUARTER;  // a last partial quarter is left out
        const int kind = end ? -2 : std::sqrt(sum / (2.0 * QUARTER)) >= SILENCE_RMS ? 1 : 0;
        if (kind != runKind && runKind >= 0) {
            const long n = quarter - runStart;
            std::printf("%s %.2f %.2f %.1f\n", runKind ? "sound" : "silence", runStart / 4.0, quarter / 4.0,
                        std::sqrt(runSum / (2.0 * QUARTER * n)));
        }
        if (end) break;
        if (kind != runKind) {
            runKind = kind;
            runStart = quarter;
            runSum = 0;
        }
        runSum += sum;
        quarter++;
    }
    std::fclose(in);
    return 0;
}
