// Volume and panning envelopes, Lxx, the key-off fadeout and the instrument auto-vibrato.
#include <gtest/gtest.h>

#include <vector>

#include "player/effects.h"
#include "player/envelopes.h"
#include "player/player.h"
#include "song_builder.h"

using namespace player_test;

namespace {

struct Envelope {
    std::vector<EnvelopePoint> points;
    uint8_t sustain = 0;
    uint8_t loop_start = 0;
    uint8_t loop_end = 0;
    uint8_t type = 1;
};

// Steps a fresh envelope n times and returns its value after each step.
std::vector<int32_t> step_values(const Envelope& e, int n, EnvelopeState* out = nullptr) {
    // A zeroed channel starts with no update flags, so the check inside the loop shows that each
    // step raises UPDATE_VOLUME itself.
    Channel channel = {};
    EnvelopeState state = {};
    // The first step replaces this 64 with the value at the envelope start, as the loop case's
    // leading 0 shows.
    state.value = 64;
    std::vector<int32_t> values;
    // Stepping stops once the state is finished, so a finishing envelope returns fewer than n
    // values: the falling line is asked for 20 steps and yields 11.
    for (int i = 0; i < n && !state.finished; ++i) {
        envelope_step(&channel, &state, e.points.data(), static_cast<uint8_t>(e.points.size()), e.sustain,
                      e.loop_start, e.loop_end, e.type, UPDATE_VOLUME);
        // Every step is expected to mark the volume for update, including one that only holds.
        EXPECT_TRUE(channel.update_flags & UPDATE_VOLUME);
        values.push_back(state.value);
    }
    if (out) *out = state;
    return values;
}

// Copies the points and settings into the instrument's volume-envelope fields, with the point
// count narrowed to uint8_t.
void set_volume_envelope(Instrument* instrument, const Envelope& e) {
    for (size_t i = 0; i < e.points.size(); ++i) instrument->volume_envelope[i] = e.points[i];
    instrument->volume_points = static_cast<uint8_t>(e.points.size());
    instrument->volume_sustain = e.sustain;
    instrument->volume_loop_start = e.loop_start;
    instrument->volume_loop_end = e.loop_end;
    instrument->volume_type = e.type;
}

TEST(Envelope, StepsThroughSegmentsLoopsAndEnds) {
    struct Case { const char* what; Envelope envelope; int steps; std::vector<int32_t> values; bool finished; };
    // Falling line: 64 down to 0 over ten ticks is -6.4 a tick, and the values are truncated, so
    // 57.6 reads 57 and 51.2 reads 51. Loop case: on reaching point 3 at x 6 the state jumps back
    // to point 1 at x 2, so 60 is never shown and 20 follows 50.
    const Case cases[] = {
        {"falling line, 64 then 57 in 16.16 steps", {{{0, 64}, {10, 0}}}, 20,
         {64, 57, 51, 44, 38, 32, 25, 19, 12, 6, 0}, true},
        {"loop from point 1 to point 3", {{{0, 0}, {2, 20}, {4, 40}, {6, 60}}, 0, 1, 3, 5}, 12,
         {0, 10, 20, 30, 40, 50, 20, 30, 40, 50, 20, 30}, false},
        // Out-of-order x values (not from a valid file): the envelope holds, it never reads astray.
        {"a second point on the same tick holds the first value", {{{0, 10}, {0, 50}, {2, 30}}}, 5,
         {10, 10, 10, 10, 10}, false},
        {"loop flag with points outside is ignored", {{{0, 0}, {2, 20}}, 0, 1, 9, 5}, 5, {0, 10, 20}, true},
        {"sustain point outside is ignored", {{{0, 0}, {2, 20}}, 7, 0, 0, 3}, 5, {0, 10, 20}, true},
    };
    for (const Case& c : cases) {
        // Filled in by step_values through its out parameter, so the finished flag is the one left
        // after the last step taken.
        EnvelopeState state;
        EXPECT_EQ(step_values(c.envelope, c.steps, &state), c.values) << c.what;
        EXPECT_EQ(state.finished, c.finished ? 1 : 0) << c.what;
    }
}

TEST(Envelope, SustainHoldsUntilKeyOff) {
    SongShape shape;
    shape.tempo = 4;
    auto built = build_song(shape);
    // Tempo 4 puts the key-off of row 3 on tick 12. The envelope falls 8 a tick to the sustain
    // point's 32 at tick 4 and holds it through the key-off tick itself. It resumes on tick 13 and
    // reaches 0 at tick 16.
    set_volume_envelope(&built->song.instruments[0], {{{0, 64}, {4, 32}, {8, 0}}, 1, 0, 0, 3});
    put(*built, 0, 0, 0, 49, 1);
    put(*built, 0, 3, 0, NOTE_KEY_OFF, 0);
    start_playback(&built->song);
    TraceRecorder recorder;
    run_ticks(&built->song, 20);
    const int32_t expected[20] = {64, 56, 48, 40, 32, 32, 32, 32, 32, 32, 32, 32, 32, 24, 16, 8, 0, 0, 0, 0};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(recorder.ticks[i].channels[0].volume_envelope, expected[i]) << i;
    EXPECT_EQ(recorder.ticks[12].channels[0].voice_volume, 63);  // released, not silenced
}

// Loop end and sustain point are both point 2 and no key-off comes, yet the values never reach 40:
// at x 4 the loop sends the state back to point 1's 20 before the sustain can hold it.
TEST(Envelope, LoopEndOnTheSustainPointJumpsFirst) {
    const Envelope e = {{{0, 0}, {2, 20}, {4, 40}}, 2, 1, 2, 7};
    EXPECT_EQ(step_values(e, 9), (std::vector<int32_t>{0, 10, 20, 30, 20, 30, 20, 30, 20}));
}

TEST(Envelope, SetPositionLxx) {
    struct Case { int32_t p; int32_t tick; int32_t point; int32_t value; uint8_t finished; };
    // Each p sets the tick on the line from 64 to 0 over ten ticks: p 5 reads 64 - 6.4 * 5 = 32,
    // and p 10 sits on the last point with 0 but is not finished. Any p past x 10 leaves tick 0
    // and marks the envelope finished.
    const Case cases[] = {
        {5, 5, 1, 32, 0},
        {0, 0, 1, 64, 0},
        {10, 10, 1, 0, 0},
        {11, 0, 1, 0, 1},    // past the last point: finished there, nothing read beyond it
        {255, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        // A fresh instrument and channel per case, so no case inherits the previous one's state.
        Instrument instrument = {};
        set_volume_envelope(&instrument, {{{0, 64}, {10, 0}}});
        Channel channel = {};
        set_envelope_position(&channel, &instrument, c.p);
        EXPECT_EQ(channel.volume_env.tick, c.tick) << c.p;
        EXPECT_EQ(channel.volume_env.point, c.point) << c.p;
        EXPECT_EQ(channel.volume_env.value, c.value) << c.p;
        EXPECT_EQ(channel.volume_env.finished, c.finished) << c.p;
    }
    Instrument off = {};
    // Type 0 turns this envelope off, and the channel's value 17 must stay untouched.
    set_volume_envelope(&off, {{{0, 64}, {10, 0}}, 0, 0, 0, 0});
    Channel channel = {};
    channel.volume_env.value = 17;
    set_envelope_position(&channel, &off, 5);
    EXPECT_EQ(channel.volume_env.value, 17);  // only an envelope that is on moves
}

TEST(Envelope, LxxInTheSongOverridesTheRowStep) {
    SongShape shape;
    shape.tempo = 3;
    auto built = build_song(shape);
    set_volume_envelope(&built->song.instruments[0], {{{0, 64}, {10, 0}}});
    put(*built, 0, 0, 0, 49, 1);
    // Tempo 3 makes row 1 start on tick 3, where L05 sets the position. Without it tick 3 would
    // step to 44. With it tick 3 shows the value at x 5, which is 32, and tick 4 steps on to x 6,
    // where 25.6 is truncated to 25.
    put(*built, 0, 1, 0, 0, 0, 0, EFFECT_ENVELOPE_POSITION, 5);
    start_playback(&built->song);
    TraceRecorder recorder;
    run_ticks(&built->song, 5);
    EXPECT_EQ(recorder.ticks[3].channels[0].volume_envelope, 32);
    EXPECT_EQ(recorder.ticks[4].channels[0].volume_envelope, 25);
}

TEST(Envelope, PanningEnvelopeMovesTheVoicePanning) {
    SongShape shape;
    shape.tempo = 16;
    auto built = build_song(shape);
    Instrument& instrument = built->song.instruments[0];
    instrument.panning_envelope[0] = {0, 32};
    instrument.panning_envelope[1] = {4, 64};
    instrument.panning_envelope[2] = {8, 0};
    instrument.panning_points = 3;
    instrument.panning_type = ENVELOPE_ON;
    sample_of(*built, 0)->panning = 200;  // distance 72: factor (128 - 72) / 32 = 1
    put(*built, 0, 0, 0, 49, 1);
    start_playback(&built->song);
    TraceRecorder recorder;
    run_ticks(&built->song, 10);
    // An envelope value of 32 leaves the sample's 200 unchanged, and each unit away from 32 moves
    // the panning by one. So 40 at tick 1 gives 208, 64 at tick 4 gives 232, and 0 from tick 8 on
    // holds 168.
    const int32_t expected[10] = {200, 208, 216, 224, 232, 216, 200, 184, 168, 168};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(recorder.ticks[i].channels[0].voice_panning, expected[i]) << i;
}

TEST(Fadeout, FourThousandNinetySixSilencesAfterSixteenTicks) {
    SongShape shape;
    shape.tempo = 32;
    auto built = build_song(shape);
    Instrument& instrument = built->song.instruments[0];
    // Two points at 64 with the sustain on point 1 keep the envelope at full volume, so only the
    // fadeout lowers the volume. Tempo 32 puts the key-off on tick 32.
    set_volume_envelope(&instrument, {{{0, 64}, {1, 64}}, 1, 0, 0, 3});
    instrument.fadeout = 4096;
    put(*built, 0, 0, 0, 49, 1);
    put(*built, 0, 1, 0, NOTE_KEY_OFF, 0);
    start_playback(&built->song);
    TraceRecorder recorder;
    run_ticks(&built->song, 32 + 17);
    for (int k = 0; k < 17; ++k) {
        const TraceChannel& c = recorder.ticks[32 + k].channels[0];
        // The fade already counts on the key-off tick, giving 65536 - 4096 = 61440 at k 0. It
        // reaches 0 after 16 ticks, since 16 * 4096 = 65536, and stays there rather than going
        // below zero. The voice falls silent at k 15, the tick on which the fadeout hits 0.
        EXPECT_EQ(c.fadeout_volume, k < 16 ? 65536 - 4096 * (k + 1) : 0) << k;
        if (k < 15) EXPECT_GT(c.voice_volume, 0) << k;
        else EXPECT_EQ(c.voice_volume, 0) << k;
    }
}

TEST(AutoVibrato, Waveforms) {
    struct Case { uint8_t type; int32_t pos; int32_t value; };
    // Square is +64 for the first half turn and -64 for the second. The ramp cases fit (128 -
    // ((pos + 128) & 255)) >> 1, so pos 127 gives -127 >> 1 = -64 and pos 255 gives 0.
    const Case cases[] = {
        {0, 0, 0}, {0, 64, 63}, {0, 192, -63}, {0, 32, 45},
        {1, 0, 64}, {1, 127, 64}, {1, 128, -64}, {1, 255, -64},
        {2, 0, 0}, {2, 127, -64}, {2, 128, 64}, {2, 255, 0},
        {3, 0, 0}, {3, 1, 0}, {3, 128, 64}, {3, 129, -64}, {3, 255, -1},
        {4, 64, 0}, {255, 128, 0},  // no waveform above 3: no vibrato
    };
    for (const Case& c : cases) EXPECT_EQ(autovibrato_value(c.type, c.pos), c.value) << int(c.type) << " " << c.pos;
}

TEST(AutoVibrato, SweepGrowsOverFourTicks) {
    Instrument instrument = {};
    instrument.vibrato_type = 1;  // square: 64 at phase 0
    // With depth 8 the full offset is 64 * 8 >> 6 = 8, and sweep 4 scales it by the ticks seen so
    // far out of 4. The rate stays 0, so the phase never leaves 0.
    instrument.vibrato_depth = 8;
    instrument.vibrato_sweep = 4;
    Channel channel = {};
    const int32_t expected[6] = {0, 2, 4, 6, 8, 8};  // 0, 1/4, 2/4, 3/4 of full depth, then full
    for (int i = 0; i < 6; ++i) {
        // autovibrato_step adds to period_offset, so the offset is cleared before each step to
        // read that step's offset alone. The flags are cleared to show that each step sets
        // UPDATE_FREQUENCY.
        channel.period_offset = 0;
        channel.update_flags = 0;
        autovibrato_step(&channel, &instrument);
        EXPECT_EQ(channel.period_offset, expected[i]) << i;
        EXPECT_TRUE(channel.update_flags & UPDATE_FREQUENCY);
    }
    // The sweep counter stops at the sweep length rather than counting on.
    EXPECT_EQ(channel.autovibrato_sweep, 4);
}

TEST(AutoVibrato, PhaseWrapsAndAddsToEffectOffsets) {
    Instrument instrument = {};
    instrument.vibrato_type = 2;
    instrument.vibrato_depth = 15;
    instrument.vibrato_rate = 200;
    Channel channel = {};
    channel.autovibrato_position = 100;
    channel.period_offset = -40;
    autovibrato_step(&channel, &instrument);
    // Ramp at 100: (128 - 228) >> 1 = -50; -50 * 15 >> 6 = -12 (arithmetic shift).
    EXPECT_EQ(channel.period_offset, -40 - 12);
    // The value is taken at the old phase of 100. The phase then moves by the rate to 100 + 200 =
    // 300, which wraps modulo 256 to 44.
    EXPECT_EQ(channel.autovibrato_position, 44);
}

}  // namespace
