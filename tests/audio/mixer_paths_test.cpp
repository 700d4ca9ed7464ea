// Every instruction-set path of the mixer gives the bytes of the scalar reference: the inner
// loops on stretches of every length, direction and gain kind, the conversion on the values
// where rounding and bounds decide, and whole renders of the corpus and the built-in song.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "audio/mixer.h"
#include "audio/mixer_frames.h"
#include "audio/mixer_kernels.h"
#include "audio/stream.h"
#include "module/disk_file.h"
#include "module/file_callbacks.h"
#include "module/resource_file.h"
#include "module/xm_loader.h"
#include "player/player.h"

namespace {

constexpr uint64_t ONE = 1ull << 32;  // 1.0 in 32.32

// The paths this processor has besides the scalar one.
std::vector<MixPath> vector_paths() {
    std::vector<MixPath> paths;
    for (int p = MIX_PATH_SCALAR + 1; p < MIX_PATH_COUNT; ++p)
        if (mix_path_available((MixPath)p)) paths.push_back((MixPath)p);
    return paths;
}

const MixKernels* kernels_for(MixPath path) {
    const MixKernels* saved = active_kernels;
    const MixPath before = current_mix_path();
    set_mix_path(path);
    const MixKernels* k = active_kernels;
    set_mix_path(before);
    EXPECT_EQ(saved, active_kernels);
    return k;
}

// Floats compared by their bits, so a -0.0 against +0.0 or a different NaN counts.
void expect_same_bits(const std::vector<float>& a, const std::vector<float>& b, const std::string& what) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        uint32_t x, y;
        std::memcpy(&x, &a[i], 4);
        std::memcpy(&y, &b[i], 4);
        ASSERT_EQ(x, y) << what << " at value " << i << ": " << a[i] << " against " << b[i];
    }
}

struct Stretch {
    const char* name;
    uint64_t start;  // 32.32 position of the first frame
    uint64_t step;   // 32.32 frames per output frame
    bool backward;
};

// Starts, steps and directions where the vector position arithmetic could part from the
// scalar one: fractions near 0 and 1, steps above one frame, tiny and huge steps, reverse.
const Stretch STRETCHES[] = {
    {"unit step", 3 * ONE, ONE, false},
    {"fraction step", 5 * ONE + 0x12345678u, 0x9E3779B9u, false},
    {"fraction near one", 7 * ONE + 0xFFFFFFFFu, ONE + 0xFFFFFFFFu, false},
    {"tiny step", 2 * ONE + 0x80000000u, 1, false},
    {"fast", 0, 5 * ONE + 0x31415926u, false},
    {"backward", 900 * ONE + 0x7FFFFFFFu, ONE + 0x40000000u, true},
    {"backward slow", 600 * ONE + 1, 0x00010001u, true},
    {"standing", 40 * ONE + 0xABCDEF01u, 0, false},
    // Eight frames of up to two frames a step read their samples through one window of 16:
    // the widest step that fits it, the first one past it, and fractions across the half.
    {"two frames", 11 * ONE + 0xC0000000u, 2 * ONE, false},
    {"two frames backward", 800 * ONE + 0x80000000u, 2 * ONE, true},
    {"just over two frames", 13 * ONE + 0x7FFFFFFFu, 2 * ONE + 1, false},
    {"half steps across the half", 17 * ONE + 0x7FFFFFFFu, 0x80000001u, false},
};

struct Ramp {
    const char* name;
    float left, right, step_left, step_right;
};

// Ramps whose float gains lose low bits as they grow, so the order of the additions shows:
// crossing a power of two (where the amount each addition moves a gain changes), starting
// from silence, and steps of one and a half units in the last place (ties to even).
const float ULP_AT_ONE = 1.1920929e-07f;  // 2^-23
const Ramp RAMPS[] = {
    {"ramp across binades", 0.1f, 0.9f, 0.0031f, -0.0077f},
    {"ramp from silence", 0.0f, 0.0f, 3.0637255e-05f, 9.1911765e-05f},
    {"ramp on ties", 1.0f + ULP_AT_ONE, 1.0f, 1.5f * ULP_AT_ONE, -0.75f * ULP_AT_ONE},
};

// The loops of one path against the scalar ones on the same sample and sums, for every
// frame count 0..21 (vector groups plus every length of leftover), adding and storing.
TEST(MixerPaths, InnerLoopsMatchTheScalarLoopsBitForBit) {
    std::vector<int16_t> data(1100);
    for (size_t i = 0; i < data.size(); ++i)  // full range, both extremes included
        data[i] = (int16_t)(i % 7 == 0 ? (i % 2 ? 32767 : -32768) : (int32_t)((i * 2654435761u) >> 16) - 32768);
    const MixKernels* scalar = kernels_for(MIX_PATH_SCALAR);
    for (MixPath path : vector_paths()) {
        const MixKernels* vec = kernels_for(path);
        for (const Stretch& s : STRETCHES) {
            for (int n = 0; n <= 21; ++n) {
                for (int add = 0; add < 2; ++add) {
                    const std::string what = std::string(mix_path_name(path)) + " " + s.name +
                                             " n=" + std::to_string(n) + (add ? " add" : " store");
                    std::vector<float> a(2 * 24), b;
                    for (size_t i = 0; i < a.size(); ++i) a[i] = (float)((int)i * 1237 % 5000) - 2500.25f;
                    b = a;
                    const uint64_t pa = scalar->steady[s.backward][add](a.data(), n, data.data(), s.start,
                                                                        s.step, 0.41176470588, 1.0);
                    const uint64_t pb = vec->steady[s.backward][add](b.data(), n, data.data(), s.start,
                                                                     s.step, 0.41176470588, 1.0);
                    EXPECT_EQ(pa, pb) << what;
                    expect_same_bits(a, b, what + " steady");
                    for (const Ramp& r : RAMPS) {
                        float gla = r.left, gra = r.right, glb = gla, grb = gra;
                        const uint64_t ra = scalar->ramp[s.backward][add](
                            a.data(), n, data.data(), s.start, s.step, &gla, &gra, r.step_left, r.step_right);
                        const uint64_t rb = vec->ramp[s.backward][add](
                            b.data(), n, data.data(), s.start, s.step, &glb, &grb, r.step_left, r.step_right);
                        EXPECT_EQ(ra, rb) << what << " " << r.name;
                        EXPECT_EQ(std::memcmp(&gla, &glb, sizeof gla), 0) << what << " " << r.name;
                        EXPECT_EQ(std::memcmp(&gra, &grb, sizeof gra), 0) << what << " " << r.name;
                        expect_same_bits(a, b, what + " " + r.name);
                    }
                }
            }
        }
    }
}

struct LoopCase {
    const char* name;
    uint64_t start;   // 32.32 position of the first frame, inside the loop
    uint64_t step;
    uint32_t loop_start, loop_length;
};

// Forward loops the wrapping loops go round: a wrap inside a vector group and at its edges,
// one-frame loops, a step of the whole loop, a start just before the end, a wrap followed
// by eight frames read through one window, wraps at every place in a group of eight.
const LoopCase LOOPS[] = {
    {"short loop", 10 * ONE + 0x80000000u, ONE + 0x1234567u, 8, 5},
    {"one-frame loop", 20 * ONE + 0xFFFFFFFFu, 0x9E3779B9u, 20, 1},
    {"step of the whole loop", 32 * ONE + 7, 3 * ONE, 30, 3},
    {"just before the end", 51 * ONE + 0xFFFFFFFFu, ONE / 3, 40, 12},
    {"long loop", 100 * ONE + 0x40000000u, 2 * ONE + 0x80000001u, 90, 900},
    {"two frames a step, wrap first", 153 * ONE + 0xC0000000u, 2 * ONE, 95, 60},
    {"wrap after seven frames", 293 * ONE + 0x80000000u, ONE, 200, 100},
    {"wrap after four frames", 297 * ONE + 0x1999999Au, 3 * (ONE / 4), 200, 100},
    {"wrap right after a group", 292 * ONE, ONE, 200, 100},
};

// The loops round a forward loop of one path against the scalar ones.
TEST(MixerPaths, WrappingLoopsMatchTheScalarLoopsBitForBit) {
    std::vector<int16_t> data(1100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (int16_t)((int32_t)((i * 2654435761u) >> 16) - 32768);
    const MixKernels* scalar = kernels_for(MIX_PATH_SCALAR);
    for (MixPath path : vector_paths()) {
        const MixKernels* vec = kernels_for(path);
        for (const LoopCase& c : LOOPS) {
            const uint64_t end = ((uint64_t)c.loop_start + c.loop_length) << 32;
            const uint64_t length = (uint64_t)c.loop_length << 32;
            for (int n = 0; n <= 21; ++n) {
                for (int add = 0; add < 2; ++add) {
                    const std::string what = std::string(mix_path_name(path)) + " " + c.name +
                                             " n=" + std::to_string(n) + (add ? " add" : " store");
                    std::vector<float> a(2 * 24), b;
                    for (size_t i = 0; i < a.size(); ++i) a[i] = (float)((int)i * 977 % 3000) - 1500.75f;
                    b = a;
                    const uint64_t pa = scalar->wrapping[add](a.data(), n, data.data(), c.start, c.step,
                                                              end, length, mixer_frames::step_inverse(c.step), 0.7, 0.23529411764);
                    const uint64_t pb = vec->wrapping[add](b.data(), n, data.data(), c.start, c.step,
                                                           end, length, mixer_frames::step_inverse(c.step), 0.7, 0.23529411764);
                    EXPECT_EQ(pa, pb) << what;
                    EXPECT_LT(pa, end) << what;
                    expect_same_bits(a, b, what);
                }
            }
        }
    }
}

// The vector loops read a group's samples in one wide load: it must reach no frame the
// scalar loop does not read. The sample's last frame read here is the last one before a page
// that faults on access, so any read past it ends the test.
TEST(MixerPaths, InnerLoopsReadNothingPastTheLastFrameRead) {
    const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    char* pages = (char*)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(pages + page, page, PROT_NONE), 0);
    constexpr int FRAMES = 65;  // 64 positions at one frame a step read frames 0..64
    int16_t* data = (int16_t*)(pages + page) - FRAMES;
    for (int i = 0; i < FRAMES; ++i) data[i] = (int16_t)(i * 499 - 16000);
    const MixKernels* scalar = kernels_for(MIX_PATH_SCALAR);
    struct Reach {
        const char* name;
        uint64_t start, step;
        bool backward;
        int n;
    };
    const Reach reaches[] = {
        {"forward to the end", 0, ONE, false, 64},
        {"backward from the end", 63 * ONE, ONE, true, 64},
        {"two frames forward", ONE + 0x80000000u, 2 * ONE, false, 32},
        {"slow forward", 56 * ONE, ONE / 8, false, 64},
        {"forward, a short group last", 3 * ONE, ONE, false, 61},
        {"backward, a short group only", 63 * ONE, ONE, true, 5},
    };
    for (MixPath path : vector_paths()) {
        const MixKernels* vec = kernels_for(path);
        for (const Reach& r : reaches) {
            for (int add = 0; add < 2; ++add) {
                const std::string what = std::string(mix_path_name(path)) + " " + r.name;
                std::vector<float> a(2 * r.n, 1.25f), b = a;
                const uint64_t pa = scalar->steady[r.backward][add](a.data(), r.n, data, r.start, r.step, 0.5, 0.75);
                const uint64_t pb = vec->steady[r.backward][add](b.data(), r.n, data, r.start, r.step, 0.5, 0.75);
                EXPECT_EQ(pa, pb) << what;
                expect_same_bits(a, b, what);
                float gla = 0.25f, gra = 0.5f, glb = gla, grb = gra;
                const uint64_t ra = scalar->ramp[r.backward][add](a.data(), r.n, data, r.start, r.step, &gla, &gra,
                                                                   0.001f, -0.002f);
                const uint64_t rb = vec->ramp[r.backward][add](b.data(), r.n, data, r.start, r.step, &glb, &grb,
                                                                0.001f, -0.002f);
                EXPECT_EQ(ra, rb) << what;
                EXPECT_EQ(gla, glb) << what;
                EXPECT_EQ(gra, grb) << what;
                expect_same_bits(a, b, what + " ramp");
            }
        }
    }
    munmap(pages, 2 * page);
}

// The conversion on the values where bounds, ties and NaN decide, at every offset of a
// vector group, and the -0.0 that storing instead of adding can leave.
TEST(MixerPaths, ConversionMatchesTheScalarConversion) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> special = {0.0f,     -0.0f,    0.5f,      1.5f,     2.5f,     -0.5f,
                                        -1.5f,    -2.5f,    32766.5f,  32767.0f, 32767.5f, 40000.0f,
                                        -32767.5f, -32768.0f, -32768.5f, -1e9f,  1e30f,    inf,
                                        -inf,     nan,      -nan,      1e-40f,   -1e-40f,  12345.678f,
                                        4194303.5f, -4194304.5f, 0.49999997f, -0.49999997f};
    const MixKernels* scalar = kernels_for(MIX_PATH_SCALAR);
    for (MixPath path : vector_paths()) {
        const MixKernels* vec = kernels_for(path);
        for (size_t shift = 0; shift < 17; ++shift) {
            std::vector<float> values(shift, 7.25f);
            values.insert(values.end(), special.begin(), special.end());
            values.insert(values.end(), special.rbegin(), special.rend());
            std::vector<int16_t> a(values.size()), b(values.size(), 1);
            scalar->convert(a.data(), values.data(), (int)values.size());
            vec->convert(b.data(), values.data(), (int)values.size());
            EXPECT_EQ(a, b) << mix_path_name(path) << " shifted by " << shift;
        }
    }
    // Anchors of the reference itself.
    int16_t out[6];
    const float anchors[6] = {2.5f, -2.5f, 32767.5f, -40000.0f, nan, -0.0f};
    scalar->convert(out, anchors, 6);
    const int16_t expected[6] = {2, -2, 32767, -32768, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

// 30 s of a song rendered by the stream's own block rendering on the active path.
std::vector<int16_t> render_30s(Song* song) {
    std::vector<int16_t> pcm;
    if (!begin_offline_render(song)) return pcm;
    const size_t total = (size_t)OUTPUT_RATE * 30 * 2;
    while (pcm.size() < total) {
        const int16_t* block = render_next_block();
        if (block == nullptr) break;
        pcm.insert(pcm.end(), block, block + 2 * block_frames());
    }
    end_offline_render();
    pcm.resize(total);
    return pcm;
}

// Every module under the corpus directory, in a fixed order.
std::vector<std::string> corpus_modules() {
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TEXTRO_CORPUS_DIR))
        if (entry.is_regular_file() && entry.path().extension() == ".xm")
            paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

// 30 s of a freshly loaded song on `path` (a second start of the same song object does not
// repeat the first render exactly, so every render gets its own load).
std::vector<int16_t> render_on_path(MixPath path, const std::string& name,
                                    Song* (*load)(const std::string&)) {
    if (!set_mix_path(path)) return {};
    Song* song = load(name);
    if (song == nullptr) return {};
    std::vector<int16_t> pcm = render_30s(song);
    free_song(song);
    return pcm;
}

// Renders with the scalar path and then each vector path forced: the same bytes.
void expect_paths_agree(const std::string& name, Song* (*load)(const std::string&)) {
    const MixPath before = current_mix_path();
    const std::vector<int16_t> reference = render_on_path(MIX_PATH_SCALAR, name, load);
    ASSERT_EQ(reference.size(), (size_t)OUTPUT_RATE * 30 * 2) << name;
    for (MixPath path : vector_paths()) {
        const std::vector<int16_t> pcm = render_on_path(path, name, load);
        ASSERT_EQ(pcm.size(), reference.size()) << name;
        size_t first = 0;
        while (first < pcm.size() && pcm[first] == reference[first]) ++first;
        EXPECT_EQ(first, pcm.size()) << name << ": " << mix_path_name(path)
                                     << " differs from scalar first at value " << first << " ("
                                     << (first < pcm.size() ? pcm[first] : 0) << " against "
                                     << (first < pcm.size() ? reference[first] : 0) << ")";
    }
    set_mix_path(before);
}

Song* load_from_disk(const std::string& path) {
    install_disk_file_callbacks();
    return load_song(path.c_str());
}

Song* load_built_in(const std::string&) {
    set_file_callbacks(resfile_open, resfile_close, resfile_read, resfile_seek, resfile_tell);
    return load_song("XMFILE");
}

TEST(MixerPaths, EveryCorpusModuleRendersTheSameOnEveryPath) {
    const std::vector<std::string> modules = corpus_modules();
    ASSERT_GE(modules.size(), 40u);
    for (const std::string& path : modules) expect_paths_agree(path, load_from_disk);
}

TEST(MixerPaths, TheBuiltInSongRendersTheSameOnEveryPath) {
    expect_paths_agree("built-in", load_built_in);
}

TEST(MixerPaths, ForcingAPathTheProcessorLacksChangesNothing) {
    const MixPath before = current_mix_path();
    EXPECT_FALSE(set_mix_path(MIX_PATH_COUNT));
    EXPECT_FALSE(set_mix_path((MixPath)-1));
    EXPECT_EQ(current_mix_path(), before);
    EXPECT_TRUE(mix_path_available(MIX_PATH_SCALAR));
    EXPECT_STREQ(mix_path_name(MIX_PATH_AVX2), "avx2");
    EXPECT_STREQ(mix_path_name(MIX_PATH_COUNT), "unknown");
}

}  // namespace
