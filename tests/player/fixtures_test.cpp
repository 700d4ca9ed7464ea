// Self-checking passages: each is played once written with an effect and once spelled out
// by hand (one row per tick at speed 1), and both must give the same pitch, volume and
// panning on every tick; where the spelled form starts no extra notes the rendered audio
// must match sample for sample as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "audio/stream.h"
#include "player/effects.h"
#include "player/player.h"
#include "song_builder.h"

using namespace player_test;

namespace {

// What one tick hands to the voice of channel 0.
struct Heard {
    int32_t period;       // period with its offset, in the direction the pitch takes it
    // Integer part of the voice's step. step_fraction holds the part below one, in units of 2^-32.
    uint32_t step;
    uint32_t step_fraction;
    int32_t voice_volume;
    int32_t voice_panning;
    // Compares all five fields; expect_same uses it to count the ticks on which anything changed.
    bool operator==(const Heard& o) const {
        return period == o.period && step == o.step && step_fraction == o.step_fraction &&
               voice_volume == o.voice_volume && voice_panning == o.voice_panning;
    }
};

std::vector<Heard> listen(BuiltSong& built, int ticks) {
    // Each call starts playback afresh, so the same song can be listened to and then rendered from
    // its beginning.
    start_playback(&built.song);
    TraceRecorder recorder;
    run_ticks(&built.song, ticks);
    const bool linear = (built.song.flags & SONG_LINEAR_FREQUENCIES) != 0;
    std::vector<Heard> heard;
    for (const TickTrace& t : recorder.ticks) {
        const TraceChannel& c = t.channels[0];
        // Folds the offset in so that a raised pitch gives a lower number in both modes. A
        // positive offset is subtracted in linear mode and added in Amiga mode, matching how the
        // UpdateVoice cases treat the offset.
        const int32_t period = linear ? c.period - c.period_offset : c.period + c.period_offset;
        heard.push_back({period, c.step, c.step_fraction, c.voice_volume, c.voice_panning});
    }
    return heard;
}

// The 16-bit stereo frames of the first `ticks` ticks, rendered by the stream's own blocks.
std::vector<int16_t> render(BuiltSong& built, int ticks) {
    // wanted counts int16 values, two per stereo frame, so 5 ticks of 882 frames need 8820. Whole
    // blocks are appended until there are enough or the stream returns no block. resize then trims
    // the surplus or zero-fills a short stream.
    std::vector<int16_t> pcm;
    EXPECT_TRUE(begin_offline_render(&built.song));
    const size_t wanted = static_cast<size_t>(ticks) * built.song.frames_per_tick * 2;
    while (pcm.size() < wanted) {
        const int16_t* block = render_next_block();
        if (!block) break;
        pcm.insert(pcm.end(), block, block + 2 * block_frames());
    }
    end_offline_render();
    pcm.resize(wanted);
    return pcm;
}

void expect_same(BuiltSong& written, BuiltSong& spelled, int ticks, bool compare_audio) {
    const std::vector<Heard> a = listen(written, ticks);
    const std::vector<Heard> b = listen(spelled, ticks);
    // Each trace must hold exactly one entry per tick asked for, or the indexed comparisons below
    // would read past the end.
    ASSERT_EQ(a.size(), static_cast<size_t>(ticks));
    ASSERT_EQ(b.size(), static_cast<size_t>(ticks));
    for (int t = 0; t < ticks; ++t) {
        EXPECT_EQ(a[t].period, b[t].period) << "tick " << t;
        EXPECT_EQ(a[t].step_fraction, b[t].step_fraction) << "tick " << t;
        EXPECT_EQ(a[t].voice_volume, b[t].voice_volume) << "tick " << t;
        EXPECT_EQ(a[t].voice_panning, b[t].voice_panning) << "tick " << t;
    }
    // The passage must move, or the comparison proves nothing.
    int changes = 0;
    // Counts the ticks whose Heard differs from the tick before, including a change of the integer
    // step.
    for (int t = 1; t < ticks; ++t) changes += a[t] == a[t - 1] ? 0 : 1;
    EXPECT_GE(changes, 3);
    if (!compare_audio) return;
    const std::vector<int16_t> audio_a = render(written, ticks);
    const std::vector<int16_t> audio_b = render(spelled, ticks);
    ASSERT_EQ(audio_a.size(), audio_b.size());
    // The vector's size stands for no difference found. The message divides the first differing
    // index by 2 to give a stereo frame.
    size_t first_difference = audio_a.size();
    for (size_t i = 0; i < audio_a.size(); ++i)
        if (audio_a[i] != audio_b[i]) { first_difference = i; break; }
    EXPECT_EQ(first_difference, audio_a.size()) << "audio differs from frame " << first_difference / 2;
    // The written passage must also make sound, or matching audio would prove nothing.
    EXPECT_TRUE(std::any_of(audio_a.begin(), audio_a.end(), [](int16_t s) { return s != 0; }));
}

// Builds one pattern of rows rows at tempo ticks per row. Tempo 1 gives one row per tick, so tick
// t of a written passage is row t of its spelled form.
std::unique_ptr<BuiltSong> passage(bool linear, int tempo, int rows, int instruments = 1) {
    SongShape shape;
    shape.linear = linear;
    shape.tempo = tempo;
    shape.pattern_rows = {rows};
    shape.instruments = instruments;
    return build_song(shape);
}

// A fine slide row that moves the period by delta (a multiple of 4, at most 60 either way).
void put_period_change(BuiltSong& built, int row, int32_t delta) {
    // Each unit of the one-digit fine-slide parameter moves the period by 4, hence a multiple of 4
    // up to 15 * 4 = 60. A delta of -12 writes 0x13, +8 writes 0x22, and 0 writes no effect.
    ASSERT_EQ(delta % 4, 0);
    ASSERT_LE(std::abs(delta), 60);
    if (delta > 0) put(built, 0, row, 0, 0, 0, 0, EFFECT_EXTENDED, static_cast<uint8_t>(0x20 | (delta / 4)));
    if (delta < 0) put(built, 0, row, 0, 0, 0, 0, EFFECT_EXTENDED, static_cast<uint8_t>(0x10 | (-delta / 4)));
}

// The sine amplitudes 0..16; the rest follows by symmetry.
int32_t sine(int32_t pos) {
    // pos runs from -32 to 31. A negative pos is mirrored to its magnitude and anything above 16
    // to 32 - pos, so 20 reads entry 12 and -32 reads entry 0.
    static const int32_t quarter[17] = {0, 25, 49, 74, 97, 120, 142, 162, 181, 197, 212, 225, 236, 244, 251, 254, 255};
    pos = pos < 0 ? -pos : pos;
    return quarter[pos > 16 ? 32 - pos : pos];
}

class BothModes : public testing::TestWithParam<bool> {};
// The parameter is true for linear frequencies and false for Amiga periods, and it names the
// instances the same way.
INSTANTIATE_TEST_SUITE_P(Player, BothModes, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Linear" : "Amiga"; });

TEST_P(BothModes, ArpeggioEqualsNotesOnEveryTick) {
    auto written = passage(GetParam(), 3, 4);
    // 0x47 cycles the note by 0, 4 and 7 semitones tick by tick, which the spelled passage writes
    // as 49, 53 and 56 on consecutive rows. The 12 ticks cover four written rows at tempo 3.
    put(*written, 0, 0, 0, 49, 1, 0, EFFECT_ARPEGGIO, 0x47);
    for (int row = 1; row < 4; ++row) put(*written, 0, row, 0, 0, 0, 0, EFFECT_ARPEGGIO, 0x47);
    auto spelled = passage(GetParam(), 1, 12);
    const uint8_t notes[3] = {49, 53, 56};
    // Only row 0 names the instrument, so later rows change the note alone.
    for (int row = 0; row < 12; ++row) put(*spelled, 0, row, 0, notes[row % 3], row == 0 ? 1 : 0);
    expect_same(*written, *spelled, 12, false);  // the spelled notes restart the sample
}

TEST_P(BothModes, PortamentoEqualsFineSlides) {
    auto written = passage(GetParam(), 6, 4);
    // A portamento slides on ticks 1 to 5 of a tempo-6 row and not on tick 0. So each written row
    // becomes one bare row plus five fine-slide rows, with row r, tick k as spelled row 6r + k.
    // The zero parameters on written rows 1 and 3 are matched by 0x10 and 0x20 on the spelled
    // side.
    put(*written, 0, 0, 0, 49, 1, 0, EFFECT_PORTA_UP, 0x02);
    put(*written, 0, 1, 0, 0, 0, 0, EFFECT_PORTA_UP, 0x00);
    put(*written, 0, 2, 0, 0, 0, 0, EFFECT_PORTA_DOWN, 0x03);
    put(*written, 0, 3, 0, 0, 0, 0, EFFECT_PORTA_DOWN, 0x00);
    auto spelled = passage(GetParam(), 1, 24);
    put(*spelled, 0, 0, 0, 49, 1);
    for (int tick = 1; tick < 6; ++tick) {
        put(*spelled, 0, tick, 0, 0, 0, 0, EFFECT_EXTENDED, 0x12);
        put(*spelled, 0, 6 + tick, 0, 0, 0, 0, EFFECT_EXTENDED, 0x10);
        put(*spelled, 0, 12 + tick, 0, 0, 0, 0, EFFECT_EXTENDED, 0x23);
        put(*spelled, 0, 18 + tick, 0, 0, 0, 0, EFFECT_EXTENDED, 0x20);
    }
    expect_same(*written, *spelled, 24, true);
}

TEST_P(BothModes, VibratoEqualsFineSlides) {
    const bool linear = GetParam();
    auto written = passage(linear, 6, 4);
    put(*written, 0, 0, 0, 49, 1, 0, EFFECT_VIBRATO, 0x24);
    put(*written, 0, 1, 0, 0, 0, 0, EFFECT_VIBRATO, 0x00);
    put(*written, 0, 2, 0, 0, 0, 0, EFFECT_VIBRATO, 0x00);
    // The period the spelled passage must hold on each tick: depth 4, speed 2.
    std::vector<int32_t> offsets;
    int32_t pos = 0;
    for (int row = 0; row < 3; ++row) {
        for (int tick = 0; tick < 6; ++tick) {
            // The offset is sine * depth >> 5, rounded down to a multiple of 4 so that
            // put_period_change can spell each move. Tick 0 uses the current phase without
            // advancing it. Ticks 1 to 5 use it and then advance by 2, wrapping from above 31 into
            // the negative half. The first offsets are 0 and 0; then sine(2) = 49 gives 49 * 4 >>
            // 5 = 6, rounded to 4, so -4.
            const int32_t d = ((sine(pos) * 4) >> 5) & ~3;
            offsets.push_back(pos >= 0 ? -d : d);
            if (tick > 0) pos = pos + 2 > 31 ? pos + 2 - 64 : pos + 2;
        }
    }
    // Row 3 has no vibrato, so ticks 18 to 23 go back to the plain period.
    offsets.resize(24, 0);
    auto spelled = passage(linear, 1, 24);
    put(*spelled, 0, 0, 0, 49, 1);
    for (int t = 1; t < 24; ++t) {
        // The fine slides move the period itself, while the offsets follow the folded period of
        // listen. In linear mode the heard period is period - offset, so the move is the fall in
        // offset; in Amiga mode it is the rise.
        const int32_t move = linear ? offsets[t - 1] - offsets[t] : offsets[t] - offsets[t - 1];
        put_period_change(*spelled, t, move);
    }
    expect_same(*written, *spelled, 24, true);
}

TEST(Fixture, TonePortamentoEqualsFineSlides) {
    auto written = passage(true, 6, 3);
    put(*written, 0, 0, 0, 49, 1);
    // In linear mode one note is 64 period units: note 0 is 7680 and note 48 is 4608 in the
    // NotePitch cases. Speed 4 moves 16 a tick, so the slide from 49 to 50 arrives in four ticks,
    // spelled as four 0x14 rows of 4 * 4 = 16.
    put(*written, 0, 1, 0, 50, 1, 0, EFFECT_TONE_PORTA, 0x04);
    put(*written, 0, 2, 0, 0, 0, 0, EFFECT_TONE_PORTA, 0x00);
    auto spelled = passage(true, 1, 18);
    put(*spelled, 0, 0, 0, 49, 1);
    put(*spelled, 0, 6, 0, 0, 1);  // the instrument named with the portamento resets volume and panning
    for (int tick = 1; tick <= 4; ++tick) put(*spelled, 0, 6 + tick, 0, 0, 0, 0, EFFECT_EXTENDED, 0x14);
    // The passage settles after four ticks; keep it moving with a volume change to be compared too.
    put(*written, 0, 2, 0, 0, 0, 0x10 + 20, EFFECT_TONE_PORTA, 0x00);
    put(*spelled, 0, 12, 0, 0, 0, 0x10 + 20);
    put(*written, 0, 0, 0, 49, 1, 0x10 + 50);
    put(*spelled, 0, 0, 0, 49, 1, 0x10 + 50);
    expect_same(*written, *spelled, 18, true);
}

TEST(Fixture, TremoloEqualsVolumeColumn) {
    auto written = passage(true, 6, 4);
    // Base volume is 40; the loop below takes speed 2 and depth 8 from 0x28.
    put(*written, 0, 0, 0, 49, 1, 0x10 + 40, EFFECT_TREMOLO, 0x28);
    put(*written, 0, 1, 0, 0, 0, 0, EFFECT_TREMOLO, 0x00);
    std::vector<int32_t> spelled_volumes;
    int32_t pos = 0;
    int32_t offset = 0;
    for (int row = 0; row < 2; ++row) {
        spelled_volumes.push_back(40);
        for (int tick = 1; tick < 6; ++tick) {
            // Tick 0 of each row shows the base 40. Ticks 1 to 5 apply sine * 8 >> 6 and then
            // advance the phase by 2. The rise is capped at 64 - 40 = 24 above the base. Tick 2
            // reads sine(2) = 49, and 49 * 8 >> 6 = 6 gives volume 46.
            const int32_t d = (sine(pos) * 8) >> 6;
            offset = pos >= 0 ? std::min(d, 64 - 40) : -d;
            spelled_volumes.push_back(40 + offset);
            pos = pos + 2 > 31 ? pos + 2 - 64 : pos + 2;
        }
    }
    spelled_volumes.resize(24, 40 + offset);  // the last tremolo value stays in the volume
    auto spelled = passage(true, 1, 24);
    // 0x10 + v in the volume column sets volume v on each one-tick row, with the note and
    // instrument only on row 0.
    for (int t = 0; t < 24; ++t)
        put(*spelled, 0, t, 0, t == 0 ? 49 : 0, t == 0 ? 1 : 0, static_cast<uint8_t>(0x10 + spelled_volumes[t]));
    expect_same(*written, *spelled, 24, true);
}

TEST(Fixture, VolumeSlidesEqualSetVolume) {
    auto written = passage(true, 6, 9);
    put(*written, 0, 0, 0, 49, 1, 0x10 + 32, EFFECT_VOLUME_SLIDE, 0x02);
    put(*written, 0, 1, 0, 0, 0, 0, EFFECT_VOLUME_SLIDE, 0x30);
    put(*written, 0, 2, 0, 0, 0, 0, EFFECT_VOLUME_SLIDE, 0x00);
    put(*written, 0, 3, 0, 0, 0, 0x62);
    put(*written, 0, 4, 0, 0, 0, 0x73, EFFECT_EXTENDED, 0xB1);
    put(*written, 0, 5, 0, 0, 0, 0x75, EFFECT_VOLUME_SLIDE, 0x00);
    put(*written, 0, 6, 0, 0, 0, 0, EFFECT_SET_VOLUME, 80);
    put(*written, 0, 7, 0, 0, 0, 0, EFFECT_VOLUME_SLIDE, 0x01);
    put(*written, 0, 8, 0, 0, 0, 0x90);
    // Row 0 starts at 32 and falls 2 on ticks 1 to 5. Row 1's 0x30 climbs 3 a tick from 22, and
    // row 2's zero parameter continues that climb to 52. Rows 3 and 4 already change on tick 0,
    // from 52 to 50 and from 40 to 42. Row 5 reaches 64 on tick 1 and stays there, and row 7
    // lowers row 6's 80 by 1 a tick.
    const int32_t by_hand[9][6] = {
        {32, 30, 28, 26, 24, 22}, {22, 25, 28, 31, 34, 37}, {37, 40, 43, 46, 49, 52},
        {50, 48, 46, 44, 42, 40}, {42, 45, 48, 51, 54, 57}, {62, 64, 64, 64, 64, 64},
        {80, 80, 80, 80, 80, 80}, {80, 79, 78, 77, 76, 75}, {64, 64, 64, 64, 64, 64},
    };
    auto spelled = passage(true, 1, 54);
    // The spelled passage writes the table through EFFECT_SET_VOLUME on every tick and leaves the
    // volume column empty.
    for (int t = 0; t < 54; ++t)
        put(*spelled, 0, t, 0, t == 0 ? 49 : 0, t == 0 ? 1 : 0, 0, EFFECT_SET_VOLUME,
            static_cast<uint8_t>(by_hand[t / 6][t % 6]));
    expect_same(*written, *spelled, 54, true);
}

TEST(Fixture, EnvelopesEqualVolumeAndPanningByHand) {
    // Two instruments are built so the spelled passage can play instrument 2, whose envelopes are
    // left as built. The written passage plays instrument 1 with both envelopes on.
    auto written = passage(true, 6, 4, 2);
    Instrument& enveloped = written->song.instruments[0];
    enveloped.volume_envelope[0] = {0, 64};
    enveloped.volume_envelope[1] = {16, 0};
    enveloped.volume_points = 2;
    enveloped.volume_type = ENVELOPE_ON;
    enveloped.panning_envelope[0] = {0, 32};
    enveloped.panning_envelope[1] = {8, 40};
    enveloped.panning_points = 2;
    enveloped.panning_type = ENVELOPE_ON;
    put(*written, 0, 0, 0, 49, 1);
    auto spelled = passage(true, 1, 24, 2);
    for (int t = 0; t < 24; ++t) {
        // The volume envelope falls 64 over 16 ticks, 4 a tick, to 0 at tick 16. The panning
        // envelope rises from 32 to 40 over 8 ticks. From 128 each unit is worth 4, the factor
        // (128 - 0) / 32 of the panning-envelope test, so tick 8 reaches 160 and holds.
        const int32_t volume = std::max(64 - 4 * t, 0);
        const int32_t panning = 128 + 4 * std::min(t, 8);
        put(*spelled, 0, t, 0, t == 0 ? 49 : 0, t == 0 ? 2 : 0, static_cast<uint8_t>(0x10 + volume),
            EFFECT_SET_PANNING, static_cast<uint8_t>(panning));
    }
    expect_same(*written, *spelled, 24, true);
}

TEST(Fixture, TwoChannelsOfOneSongAgree) {
    // The same volume slide in channel 0 and, through the slide memory, in channel 1.
    SongShape shape;
    shape.channels = 2;
    shape.tempo = 3;
    shape.pattern_rows = {4};
    auto built = build_song(shape);
    // Both channels start the same note with slide 0x04. From row 1 on, channel 1 gives 0x00, so
    // its slide must come from the remembered 0x04.
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_VOLUME_SLIDE, 0x04);
    put(*built, 0, 0, 1, 49, 1, 0, EFFECT_VOLUME_SLIDE, 0x04);
    for (int row = 1; row < 4; ++row) {
        put(*built, 0, row, 0, 0, 0, 0, EFFECT_VOLUME_SLIDE, 0x04);
        put(*built, 0, row, 1, 0, 0, 0, EFFECT_VOLUME_SLIDE, 0x00);
    }
    start_playback(&built->song);
    TraceRecorder recorder;
    run_ticks(&built->song, 12);
    for (const TickTrace& t : recorder.ticks) {
        EXPECT_EQ(t.channels[0].volume, t.channels[1].volume);
        EXPECT_EQ(t.channels[0].voice_volume, t.channels[1].voice_volume);
        EXPECT_EQ(t.channels[1].voice, 1);
    }
    // Tempo 3 gives two slide ticks a row, eight over four rows, so 64 - 4 * 8 = 32.
    EXPECT_EQ(recorder.ticks.back().channels[0].volume, 64 - 4 * 8);
}

}  // namespace
