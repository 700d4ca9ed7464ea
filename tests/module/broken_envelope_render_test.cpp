// Modules with broken envelopes render as quietly as the same module with a sound envelope: the
// loader cuts and clamps the points, so the envelope can never run past full volume.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio/stream.h"
#include "tests/module/module_fixture.h"

namespace {

struct BrokenEnvelope {
    const char* name;
    XmEnvelopeDef volume;
};

// One channel, one note at row 0 of a 64-row pattern that the song repeats, on a looped
// full-scale square wave.
Bytes one_note_module(const XmEnvelopeDef& volume) {
    std::vector<int> square;
    for (int i = 0; i < 64; i++) square.push_back(i < 32 ? 32000 : -32000);
    XmSampleDef wave;
    wave.data = delta16(square);
    wave.length = 128;
    wave.loop_length = 128;
    wave.type = 0x11;
    XmInstrumentDef in = one_sample_instrument(wave);
    in.volume_envelope = volume;
    XmModuleDef m;
    m.channels = 1;
    Bytes cells = {0x83, 49, 1};   // C-4 with instrument 1, then 63 empty packed cells
    cells.resize(3 + 63, 0x80);
    m.patterns = {XmPatternDef{64, cells}};
    m.instruments = {in};
    return build_xm(m);
}

// Share of output samples at full scale over `seconds` of offline rendering.
double clipped_share(Song* song, int seconds) {
    EXPECT_TRUE(begin_offline_render(song));
    const int32_t blocks = seconds * 44100 / block_frames();
    long clipped = 0, total = 0;
    for (int32_t b = 0; b < blocks; b++) {
        const int16_t* pcm = render_next_block();
        for (int32_t i = 0; i < 2 * block_frames(); i++) clipped += pcm[i] >= 32767 || pcm[i] <= -32768;
        total += 2 * block_frames();
    }
    end_offline_render();
    return total > 0 ? static_cast<double>(clipped) / static_cast<double>(total) : 1.0;
}

const BrokenEnvelope broken_envelopes[] = {
    {"YFarAbove64", {{{0, 0x7FFF}, {10, 0x7FFF}}, 2, 0, 0, 0, 1}},
    {"XRunsBackwardsAfterTheTop", {{{0, 0}, {100, 64}, {50, 0}}, 3, 0, 0, 0, 1}},
    {"CountOf255WithZeroPadding", {{{0, 0}, {10, 64}, {20, 32}}, 255, 0, 0, 0, 1}},
};

void PrintTo(const BrokenEnvelope& c, std::ostream* os) { *os << c.name; }

class BrokenEnvelopeRender : public testing::TestWithParam<BrokenEnvelope> {};

// Nine seconds: past tick 100 and past the pattern's repeat, where the runaway slopes took off.
TEST_P(BrokenEnvelopeRender, NeverClips) {
    SongPtr song = load_module_bytes(one_note_module(GetParam().volume));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(clipped_share(song.get(), 9), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenEnvelopeRender, testing::ValuesIn(broken_envelopes),
                         [](const testing::TestParamInfo<BrokenEnvelope>& info) { return std::string(info.param.name); });

// The fixture itself can be heard: with a sound full-volume envelope the note plays.
TEST(BrokenEnvelopeRender, SoundEnvelopePlaysTheNote) {
    SongPtr song = load_module_bytes(one_note_module({{{0, 64}, {10, 64}}, 2, 0, 0, 0, 1}));
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(begin_offline_render(song.get()));
    int peak = 0;
    for (int b = 0; b < 50; b++) {
        const int16_t* pcm = render_next_block();
        for (int32_t i = 0; i < 2 * block_frames(); i++) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    }
    end_offline_render();
    EXPECT_GT(peak, 2000);
    EXPECT_LT(peak, 32767);
}

}  // namespace
