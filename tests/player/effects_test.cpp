// Effects and volume-column commands, tick by tick, and the voice pairing of new notes.
#include <gtest/gtest.h>

#include <vector>

#include "player/effects.h"
#include "player/player.h"
#include "song_builder.h"

using namespace player_test;

namespace {

// Runs n ticks of a one-channel song and returns channel 0 of every tick.
std::vector<TraceChannel> run_channel0(BuiltSong& built, int n) {
    // The recorder is created after start_playback and lives until this function returns, so
    // recorder.ticks holds just the n ticks run here. Index i of the result is song tick i; with
    // the default six ticks per row, index 6 is row 1's tick 0.
    start_playback(&built.song);
    TraceRecorder recorder;
    run_ticks(&built.song, n);
    std::vector<TraceChannel> out;
    // Only channel 0 is kept. Every test that uses this helper puts its notes on channel 0.
    for (const TickTrace& t : recorder.ticks) out.push_back(t.channels[0]);
    return out;
}

// Collects the channel volume, not voice_volume. Tremolo offsets and the larger voice scale (64
// shows as 127 in SetVolume) live in other fields.
std::vector<int32_t> volumes(const std::vector<TraceChannel>& ticks) {
    std::vector<int32_t> out;
    for (const TraceChannel& c : ticks) out.push_back(c.volume);
    return out;
}

// A tick counts as triggered only if UPDATE_TRIGGER is set among its update flags; other flags
// such as UPDATE_VOLUME are ignored.
std::vector<bool> triggered(const std::vector<TraceChannel>& ticks) {
    std::vector<bool> out;
    for (const TraceChannel& c : ticks) out.push_back((c.update_flags & UPDATE_TRIGGER) != 0);
    return out;
}

// The sine table is a quarter wave. A negative position and the mirror position 32 - pos give the
// same amplitude, so the value carries no sign. For example, positions 3, -3 and 29 must all
// return 74.
TEST(Waveforms, SineRampAndSquare) {
    const int32_t sine[17] = {0, 25, 49, 74, 97, 120, 142, 162, 181, 197, 212, 225, 236, 244, 251, 254, 255};
    for (int pos = 0; pos <= 16; ++pos) {
        EXPECT_EQ(waveform_amplitude(WAVE_SINE, pos), sine[pos]) << pos;
        EXPECT_EQ(waveform_amplitude(WAVE_SINE, -pos), sine[pos]) << -pos;
        if (pos >= 1) {
            EXPECT_EQ(waveform_amplitude(WAVE_SINE, 32 - pos), sine[pos]) << 32 - pos;
        }
    }
    // The ramp rises by 8 per step on the positive side (1 gives 8, 31 gives 248). Negative
    // positions count down from 255: -16 gives 255 - 128 = 127 and -1 gives 255 - 248 = 7.
    struct Case { int32_t pos; int32_t ramp; };
    const Case ramps[] = {{0, 0}, {1, 8}, {31, 248}, {-32, 255}, {-16, 127}, {-1, 7}};
    for (const Case& c : ramps) EXPECT_EQ(waveform_amplitude(WAVE_RAMP, c.pos), c.ramp) << c.pos;
    // The square wave has full amplitude at a negative position too; only the phase gives the
    // sign, as the square vibrato test shows.
    EXPECT_EQ(waveform_amplitude(WAVE_SQUARE, -7), 255);

    // The low nibble picks the vibrato shape and the high nibble the tremolo shape. In these
    // cases, 4, 5 and 6 act like 0, 1 and 2. Value 3 (or 7) gives square for vibrato but sine for
    // tremolo.
    struct Shape { uint8_t waveforms; WaveShape vibrato; WaveShape tremolo; };
    const Shape shapes[] = {
        {0x00, WAVE_SINE, WAVE_SINE}, {0x11, WAVE_RAMP, WAVE_RAMP}, {0x22, WAVE_SQUARE, WAVE_SQUARE},
        {0x33, WAVE_SQUARE, WAVE_SINE}, {0x45, WAVE_RAMP, WAVE_SINE}, {0x76, WAVE_SQUARE, WAVE_SINE},
    };
    for (const Shape& s : shapes) {
        EXPECT_EQ(vibrato_shape(s.waveforms), s.vibrato) << int(s.waveforms);
        EXPECT_EQ(tremolo_shape(s.waveforms), s.tremolo) << int(s.waveforms);
    }
}

// Starting from 30: kinds 1 to 5 subtract 1, 2, 4, 8 and 16, and kinds 9 to 13 add the same
// amounts. Kinds 0 and 8 leave the volume as it is. Kind 6 takes two thirds, 7 halves, 14 takes
// one and a half and 15 doubles.
TEST(Retrigger, VolumeTable) {
    const int32_t from30[16] = {30, 29, 28, 26, 22, 14, 20, 15, 30, 31, 32, 34, 38, 46, 45, 60};
    for (uint8_t kind = 0; kind < 16; ++kind) EXPECT_EQ(retrigger_volume(kind, 30), from30[kind]) << int(kind);
    // 31 * 2 / 3 = 20.67 truncates to 20, and 31 * 3 / 2 = 46.5 truncates to 46.
    EXPECT_EQ(retrigger_volume(6, 31), 20);  // truncating divisions
    EXPECT_EQ(retrigger_volume(14, 31), 46);
}

// On tick 0 the note starts at the volume column's 40. The retrigger on tick 2 doubles that to 80,
// which is held at 64. Tick 4 doubles 64 again and still reads 64.
TEST(Retrigger, MultiRetriggerBoundsTheVolume) {
    SongShape shape;
    shape.tempo = 6;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0x10 + 40, EFFECT_MULTI_RETRIGGER, 0xF2);  // volume x2 every 2 ticks
    const auto ticks = run_channel0(*built, 6);
    EXPECT_EQ(volumes(ticks), (std::vector<int32_t>{40, 40, 64, 64, 64, 64}));
    EXPECT_EQ(triggered(ticks), (std::vector<bool>{true, false, true, false, true, false}));
}

// A tremor parameter x,y sounds for x + 1 ticks and silences for y + 1 ticks, so 0x12 gives a
// five-tick cycle of two on and three off.
TEST(Tremor, SoundsAndSilencesTickByTick) {
    struct Case {
        const char* what;
        int tempo;
        uint8_t row0, row1;               // Txy parameters; row 1's 0 means no effect there
        int first_tick;                   // first tick compared
        std::vector<bool> sounding;       // from first_tick on
    };
    const Case cases[] = {
        {"T12 sounds two ticks and silences three", 10, 0x12, 0, 0,
         {true, true, false, false, false, true, true, false, false, false}},
        // Row 0 (5 on, 5 off) leaves the count at 8; row 1's shorter cycle must restart at once.
        {"a shortened cycle restarts at once", 8, 0x44, 0x11, 8,
         {false, true, true, false, false, true, true, false}},
    };
    // Each case builds a fresh song, so no tremor count carries over from one case to the next.
    for (const Case& c : cases) {
        SongShape shape;
        shape.tempo = c.tempo;
        auto built = build_song(shape);
        // The arguments after the song are 0, the row, the channel, the note, the instrument, the
        // volume column, the effect and its parameter. A note or instrument of 0 leaves that field
        // empty.
        put(*built, 0, 0, 0, 49, 1, 0, EFFECT_TREMOR, c.row0);
        if (c.row1 != 0) put(*built, 0, 1, 0, 0, 0, 0, EFFECT_TREMOR, c.row1);
        // Enough ticks are run to reach the last compared tick, which is first_tick +
        // sounding.size() - 1.
        const auto ticks = run_channel0(*built, c.first_tick + static_cast<int>(c.sounding.size()));
        for (size_t i = 0; i < c.sounding.size(); ++i)
            EXPECT_EQ(ticks[c.first_tick + i].voice_volume > 0, c.sounding[i])
                << c.what << ", tick " << c.first_tick + i;
    }
}

// E92 retriggers whenever the tick count is a multiple of 2 within the six-tick row: ticks 0, 2
// and 4.
TEST(Retrigger, E92RetriggersOnTicksTwoAndFour) {
    SongShape shape;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_EXTENDED, 0x92);
    const auto ticks = run_channel0(*built, 6);
    EXPECT_EQ(triggered(ticks), (std::vector<bool>{true, false, true, false, true, false}));
    // Each retrigger finds the voice playing and moves the channel to the other voice of its pair.
    const int32_t voice_in_use[6] = {0, 0, 32, 32, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ticks[i].voice, voice_in_use[i]) << i;
    // After the move back to voice 0 on tick 4, the abandoned voice 32 is left at volume 0.
    EXPECT_EQ(voices[32].volume, 0);
}

// With a parameter of 0, EC0 never cuts. EC3 zeroes the channel volume from tick 3 to the end of
// the row.
TEST(NoteCut, EC0DoesNothingAndEC3CutsFromTickThree) {
    struct Case { uint8_t param; std::vector<int32_t> volumes; };
    const Case cases[] = {
        {0xC0, {64, 64, 64, 64, 64, 64}},
        {0xC3, {64, 64, 64, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SongShape shape;
        auto built = build_song(shape);
        put(*built, 0, 0, 0, 49, 1, 0, EFFECT_EXTENDED, c.param);
        EXPECT_EQ(volumes(run_channel0(*built, 6)), c.volumes) << int(c.param);
    }
}

// During row 1's ticks 0 and 1 (song ticks 6 and 7) the old note keeps its period, volume, voice
// and voice volume. Even the new note's volume column of 32 waits for the delay.
TEST(NoteDelay, ED2StartsTheNoteOnTickTwoWithItsVolumeColumn) {
    SongShape shape;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 37, 1);                                     // an older note plays on
    put(*built, 0, 1, 0, 49, 1, 0x10 + 32, EFFECT_EXTENDED, 0xD2);
    const auto ticks = run_channel0(*built, 12);
    // Note 37 is 12 semitones below note 49. At 64 per semitone in the linear table, that is 768
    // above 4608.
    const int32_t old_period = 4608 + 12 * 64;
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(ticks[6 + t].period, old_period) << t;
        EXPECT_EQ(ticks[6 + t].volume, 64) << t;
        EXPECT_EQ(ticks[6 + t].voice, 0) << t;
        EXPECT_EQ(ticks[6 + t].voice_volume, ticks[5].voice_volume) << t;
    }
    // On tick 2 of the row the delayed note starts with its own period and the volume column's 32.
    // Voice 0 is still playing the old note, so it moves to the paired voice 32.
    EXPECT_EQ(ticks[8].period, 4608);
    EXPECT_EQ(ticks[8].volume, 32);
    EXPECT_TRUE(ticks[8].update_flags & UPDATE_TRIGGER);
    EXPECT_EQ(ticks[8].voice, 32);
    // A channel volume of 32 reaches the voice as 63, on the same scale where 64 shows as 127.
    EXPECT_EQ(ticks[8].voice_volume, 63);
    // Once the delayed note has started, the row's remaining ticks raise neither a trigger nor a
    // volume update.
    for (int t = 3; t < 6; ++t) EXPECT_FALSE(ticks[6 + t].update_flags & (UPDATE_TRIGGER | UPDATE_VOLUME)) << t;
}

// A row at the default tempo has ticks 0 to 5, so a delay of 6 is never reached. The old note
// plays through row 1 and into row 2's tick 0 untouched.
TEST(NoteDelay, DelayBeyondTheRowNeverStarts) {
    SongShape shape;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 37, 1);
    put(*built, 0, 1, 0, 49, 1, 0, EFFECT_EXTENDED, 0xD6);
    const auto ticks = run_channel0(*built, 13);
    for (int t = 6; t < 13; ++t) {
        EXPECT_FALSE(ticks[t].update_flags & UPDATE_TRIGGER) << t;
        EXPECT_EQ(ticks[t].period, 4608 + 12 * 64) << t;
        EXPECT_EQ(ticks[t].voice, 0) << t;
    }
}

// A sample of 1024 frames. Each offset unit is 256 frames, as 0x02 giving position 512 shows.
TEST(SampleOffset, InsideTheLoopStartsThereAndPastItRestartsThePlayingNote) {
    SongShape shape;
    shape.sample_frames = 1024;
    auto built = build_song(shape);
    // The second note is on row 1, so it is reached by the single player_tick after the first six
    // ticks.
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_SAMPLE_OFFSET, 0x02);
    put(*built, 0, 1, 0, 49, 1, 0, EFFECT_SAMPLE_OFFSET, 0x08);  // 2048 frames: past the loop end
    start_playback(&built->song);
    run_ticks(&built->song, 6);
    Voice* first = channels[0].voice;
    EXPECT_EQ(first->position, 512);
    // Setting nonzero position, fraction and direction makes the reset below observable, since a
    // freshly started voice would already read 0, 0 and 1.
    first->position = 300;  // as if the mixer had played on
    first->position_fraction = 77;
    first->direction = 2;   // caught in the backward half of a ping-pong loop
    // This is row 1's tick 0. Its offset of 8 * 256 = 2048 frames is past the 1024-frame sample,
    // so the playing voice restarts from 0 instead of a new voice being taken.
    player_tick(&built->song);
    EXPECT_EQ(channels[0].voice, first);  // no new note, no voice swap
    EXPECT_EQ(first->position, 0);
    EXPECT_EQ(first->position_fraction, 0u);
    EXPECT_EQ(first->direction, 1);
    EXPECT_EQ(first->start_offset, 0);
    EXPECT_EQ(channels[0].sample_offset, 8);
}

// Cxx stores its parameter unclamped in the channel volume. The voice volume grows past the 64
// level: 0x40 gives 127, 0x50 gives 159 and 0xFF gives 508.
TEST(SetVolume, AboveSixtyFourIsKeptAndLouder) {
    struct Case { uint8_t param; int32_t voice_volume; };
    const Case cases[] = {{0x40, 127}, {0x50, 159}, {0xFF, 508}, {0x00, 0}};
    for (const Case& c : cases) {
        SongShape shape;
        auto built = build_song(shape);
        put(*built, 0, 0, 0, 49, 1, 0, EFFECT_SET_VOLUME, c.param);
        const auto ticks = run_channel0(*built, 1);
        EXPECT_EQ(ticks[0].volume, c.param);
        EXPECT_EQ(ticks[0].voice_volume, c.voice_volume) << int(c.param);
    }
}

// Each case starts from the sample's default volume of 64 unless its volume column sets another
// value. Worked examples: A0F subtracts 15 on ticks 1 to 5 and stops at 0 (4 - 15 becomes 0). A31
// gives the up nibble precedence, so 20 climbs by 3 per tick.
TEST(VolumeSlides, TickZeroAndLaterTicks) {
    struct Case { const char* what; uint8_t volume_column; uint8_t effect; uint8_t param; std::vector<int32_t> volumes; };
    const Case cases[] = {
        {"volume column 0x62 slides on tick 0 too", 0x62, 0, 0, {62, 60, 58, 56, 54, 52}},
        {"volume column 0x73", 0x73, 0, 0, {64, 64, 64, 64, 64, 64}},
        {"volume column 0x84 only on tick 0", 0x84, 0, 0, {60, 60, 60, 60, 60, 60}},
        {"A0F slides down", 0, EFFECT_VOLUME_SLIDE, 0x0F, {64, 49, 34, 19, 4, 0}},
        {"A31 takes the up nibble", 0x10 + 20, EFFECT_VOLUME_SLIDE, 0x31, {20, 23, 26, 29, 32, 35}},
        {"EB5 once on tick 0", 0, EFFECT_EXTENDED, 0xB5, {59, 59, 59, 59, 59, 59}},
        {"Cxx overrides the volume column", 0x10 + 8, EFFECT_SET_VOLUME, 0x30, {48, 48, 48, 48, 48, 48}},
    };
    for (const Case& c : cases) {
        SongShape shape;
        auto built = build_song(shape);
        put(*built, 0, 0, 0, 49, 1, c.volume_column, c.effect, c.param);
        EXPECT_EQ(volumes(run_channel0(*built, 6)), c.volumes) << c.what;
    }
}

// Row 0 sets volume 100 with a tempo of 3, so row 1 fills ticks 3 to 5. Any upward slide, even one
// of 0 or one from empty memory, leaves at most 64. A10 keeps 100 on tick 0 because that slide
// only acts on later ticks. A downward slide from 100 is not clamped.
TEST(VolumeSlides, SlidesUpPullAVolumeAboveSixtyFourDown) {
    struct Case { const char* what; uint8_t volume_column; uint8_t effect; uint8_t param; std::vector<int32_t> volumes; };
    const Case cases[] = {
        {"volume column 0x90", 0x90, 0, 0, {64, 64, 64}},
        {"A10", 0, EFFECT_VOLUME_SLIDE, 0x10, {100, 64, 64}},
        {"A01 slides down from 100", 0, EFFECT_VOLUME_SLIDE, 0x01, {100, 99, 98}},
        {"EA0 with empty memory", 0, EFFECT_EXTENDED, 0xA0, {64, 64, 64}},
    };
    for (const Case& c : cases) {
        SongShape shape;
        shape.tempo = 3;
        auto built = build_song(shape);
        // Cxx is used because it keeps volumes above 64, as the SetVolume test shows.
        put(*built, 0, 0, 0, 49, 1, 0, EFFECT_SET_VOLUME, 100);
        put(*built, 0, 1, 0, 0, 0, c.volume_column, c.effect, c.param);
        const auto ticks = run_channel0(*built, 6);
        // Drops row 0's ticks and compares only row 1.
        EXPECT_EQ(volumes({ticks.begin() + 3, ticks.end()}), c.volumes) << c.what;
    }
}

// With a relative note of 23, note 96 starts at period 128. Each tick subtracts the parameter
// times 4 (5 * 4 = 20). The floor of 56 is applied after subtracting: 68 - 20 = 48 is raised to
// 56.
TEST(Portamento, UpStopsAtFiftySixAfterSubtracting) {
    SongShape shape;
    auto built = build_song(shape);
    sample_of(*built, 0)->relative_note = 23;  // note 96 plays real note 118: period 128
    put(*built, 0, 0, 0, 96, 1, 0, EFFECT_PORTA_UP, 0x05);
    put(*built, 0, 1, 0, 0, 0, 0, EFFECT_EXTENDED, 0x1F);  // below the floor by a fine slide
    put(*built, 0, 2, 0, 0, 0, 0, EFFECT_PORTA_UP, 0x00);
    const auto ticks = run_channel0(*built, 14);
    // The floor is reached on tick 4 and held on tick 5.
    const int32_t row0[6] = {128, 108, 88, 68, 56, 56};
    for (int t = 0; t < 6; ++t) EXPECT_EQ(ticks[t].period, row0[t]) << t;
    // The fine slide E1F moves the period by 15 * 4 = 60 on tick 0 with no floor: 56 - 60 = -4.
    EXPECT_EQ(ticks[6].period, -4);
    EXPECT_EQ(ticks[12].period, -4);
    // Porta up 00 reuses its memory of 5. Tick 0 of that row leaves -4 alone, and tick 1
    // subtracts, then raises the result to the floor of 56.
    EXPECT_EQ(ticks[13].period, 56);  // a period under the floor is raised to it
}

// A tempo of 2 gives one sliding tick per row. Row 0's FF adds 255 * 4 = 1020 to the note's period
// of 4608.
TEST(Portamento, DownHasNoBoundAndExtraFineSlidesAreHeld) {
    SongShape shape;
    shape.tempo = 2;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_PORTA_DOWN, 0xFF);
    put(*built, 0, 1, 0, 0, 0, 0, EFFECT_EXTRA_FINE_PORTA, 0x23);
    put(*built, 0, 2, 0, 0, 0, 0, EFFECT_EXTRA_FINE_PORTA, 0x17);
    put(*built, 0, 3, 0, 0, 0, 0, EFFECT_EXTRA_FINE_PORTA, 0x20);
    const auto ticks = run_channel0(*built, 8);
    // Tick 0 of row 0 holds 4608; tick 1 has the first slide.
    EXPECT_EQ(ticks[1].period, 4608 + 1020);
    EXPECT_EQ(ticks[2].period, 4608 + 1023);
    // X23 adds 3 on row 1's tick 0, then X17 subtracts 7: 1023 - 7 = 1016.
    EXPECT_EQ(ticks[4].period, 4608 + 1016);
    // The down slide reuses the 3 from X23, not the 7 of X17: 1016 + 3 = 1019.
    EXPECT_EQ(ticks[6].period, 4608 + 1019);  // X20 takes its memory
    // A period at the limit stays there instead of overflowing.
    channels[0].period = INT32_MAX - 10;
    put(*built, 0, 4, 0, 0, 0, 0, EFFECT_PORTA_DOWN, 0xFF);
    run_ticks(&built->song, 2);
    EXPECT_EQ(channels[0].period, INT32_MAX);
}

// Row 0 plays note 49 at period 4608. Row 1 slides toward note 50 at period 4544, 64 lower, by 5 *
// 4 = 20 per tick. Three steps reach 4548, and the fourth stops on the target instead of going to
// 4528.
TEST(TonePortamento, SlidesToTheNoteWithoutStartingIt) {
    SongShape shape;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1);
    put(*built, 0, 1, 0, 50, 1, 0, EFFECT_TONE_PORTA, 0x05);  // instrument named: volume reset, no trigger
    put(*built, 0, 2, 0, 61, 0, 0, EFFECT_TONE_PORTA, 0x00);  // 300 keeps speed 5
    start_playback(&built->song);
    run_ticks(&built->song, 6);
    // The volume is lowered by hand so that the instrument's reset to 64 on row 1 can be seen.
    channels[0].volume = 10;
    TraceRecorder recorder;
    run_ticks(&built->song, 12);
    const std::vector<TickTrace>& t = recorder.ticks;
    EXPECT_EQ(t[0].channels[0].volume, 64);
    EXPECT_FALSE(t[0].channels[0].update_flags & UPDATE_TRIGGER);
    EXPECT_EQ(t[0].channels[0].voice, 0);
    // These are row 1's six ticks, because the recorder starts after row 0.
    const int32_t row1[6] = {4608, 4588, 4568, 4548, 4544, 4544};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t[i].channels[0].period, row1[i]) << i;
    // On row 2 the new target, note 61, lies above, and 300 reuses speed 5. Tick 1 of that row
    // moves 20 further down.
    EXPECT_EQ(t[7].channels[0].period, 4544 - 20);
    EXPECT_EQ(t[6].channels[0].voice, 0);
    EXPECT_EQ(channels[0].porta_speed, 5);
    EXPECT_EQ(channels[0].note, 48);  // the note is not taken over with a portamento
}

// The volume column 0xF2 acts as a tone portamento toward row 1's note 61, 12 semitones above 49,
// without triggering it.
TEST(TonePortamento, VolumeColumnFormSetsThePeriodAtTickZero) {
    SongShape shape;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1);
    put(*built, 0, 1, 0, 61, 0, 0xF2);
    const auto ticks = run_channel0(*built, 8);
    // The target period 4608 - 768 = 3840 is already reached on row 1's tick 0, on the same voice
    // 0.
    EXPECT_EQ(ticks[6].period, 4608 - 12 * 64);
    EXPECT_FALSE(ticks[6].update_flags & UPDATE_TRIGGER);
    EXPECT_EQ(ticks[6].voice, 0);
    // The volume-column form stores a speed of 2 * 16 = 32.
    EXPECT_EQ(channels[0].porta_speed, 32);
    EXPECT_EQ(ticks[7].period, 4608 - 12 * 64);
}

// Vibrato 0x48 has a speed of 4 and a depth of 8. Row 1's 0x0F keeps the speed of 4 but changes
// the depth to 15. Tick 0 applies the current phase, and each later tick advances it by the speed
// first. The offsets are negative for positive phases.
TEST(Vibrato, TickZeroAppliesThePhaseAndLaterTicksAdvanceIt) {
    SongShape shape;
    shape.tempo = 3;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_VIBRATO, 0x48);
    put(*built, 0, 1, 0, 0, 0, 0, EFFECT_VIBRATO, 0x0F);  // x = 0 keeps speed 4
    const auto ticks = run_channel0(*built, 6);
    // Phases 0, 0, 4 | 8, 8, 12: amplitudes 0, 0, 97 | 181, 181, 236.
    const int32_t offsets[6] = {0, 0, -24, -84, -84, -108};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ticks[i].period_offset, offsets[i]) << i;
    // The last tick moved the phase from 12 to 16, and that value stays stored for the next row.
    EXPECT_EQ(channels[0].vibrato_position, 16);
}

// E42 on row 0 chooses waveform 2, the square, before row 1 starts the vibrato. Its speed of 15
// takes the phase past 32, so 30 + 15 = 45 wraps to -19 and the sign flips.
TEST(Vibrato, SquareWaveSignComesFromThePhase) {
    SongShape shape;
    shape.tempo = 5;
    auto built = build_song(shape);
    // Row 0 has no note, so only row 1's five ticks are compared below.
    put(*built, 0, 0, 0, 0, 0, 0, EFFECT_EXTENDED, 0x42);
    put(*built, 0, 1, 0, 49, 1, 0, EFFECT_VIBRATO, 0xF4);
    const auto ticks = run_channel0(*built, 10);
    // Phases 0, 0, 15, 30, -19: phase 0 counts as positive.
    const int32_t offsets[5] = {-28, -28, -28, -28, 28};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ticks[5 + i].period_offset, offsets[i]) << i;
}

// A tempo of 32 keeps one row long enough for a full tremolo cycle at speed 4. Depth 15 swings the
// offset by up to 59, but the upward side stops once volume plus offset reaches 64.
TEST(Tremolo, FullDepthOnVolumeSixtyStaysWithinRange) {
    SongShape shape;
    shape.tempo = 32;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0x10 + 60, EFFECT_TREMOLO, 0x4F);
    const auto ticks = run_channel0(*built, 32);
    int32_t highest = 0, lowest = 0;
    for (const TraceChannel& c : ticks) {
        highest = std::max(highest, c.volume_offset);
        lowest = std::min(lowest, c.volume_offset);
    }
    // 60 + 4 = 64 is the upper bound. The downward side stays at 60 - 59 = 1.
    EXPECT_EQ(highest, 4);
    EXPECT_EQ(lowest, -59);  // 255 * 15 >> 6
}

// A00 on row 1 ends the tremolo. The offset from row 0's last tick is folded into the channel
// volume: 30 + 22 = 52.
TEST(Tremolo, LastOffsetStaysInTheVolumeWhenTheEffectEnds) {
    SongShape shape;
    shape.tempo = 3;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0x10 + 30, EFFECT_TREMOLO, 0x88);
    put(*built, 0, 1, 0, 0, 0, 0, EFFECT_VOLUME_SLIDE, 0x00);
    const auto ticks = run_channel0(*built, 4);
    // Phases 0 then 8: the second later tick leaves 181 * 8 >> 6 = 22.
    EXPECT_EQ(ticks[2].volume_offset, 22);
    // The volume now carries the former offset, and the offset itself returns to 0.
    EXPECT_EQ(ticks[3].volume, 52);
    EXPECT_EQ(ticks[3].volume_offset, 0);
}

// In the Amiga table note 49 has period 1712. Arpeggio 0x1C steps through 0, +1 and +12 semitones,
// then starts again on tick 3. The offset is the difference between neighbouring table periods,
// and the period field itself never changes.
TEST(Arpeggio, AmigaOffsetsAreNeighbourPeriodDifferences) {
    SongShape shape;
    shape.linear = false;
    shape.tempo = 4;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_ARPEGGIO, 0x1C);
    const auto ticks = run_channel0(*built, 4);
    // One octave up roughly halves the Amiga period: 856 against 1712.
    const int32_t offsets[4] = {0, 1615 - 1712, 856 - 1712, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ticks[i].period, 1712);
        EXPECT_EQ(ticks[i].period_offset, offsets[i]) << i;
    }
}

// Each case runs one three-tick row, and both the channel panning and the voice panning are
// compared. The Pxy slides stop at 0 and 255. The volume-column slide 0xEF moves 15 per tick, also
// on tick 0: 143, 158, 173. In the last case the 0xD0 slide leaves 802's value of 2 in place.
TEST(Panning, SetSlideAndVolumeColumn) {
    struct Case { const char* what; uint8_t volume_column; uint8_t effect; uint8_t param; std::vector<int32_t> pannings; std::vector<int32_t> voice; };
    // The pannings vector is the channel panning on each tick, and voice is what reaches the
    // voice.
    const Case cases[] = {
        {"8xx", 0, EFFECT_SET_PANNING, 0xF0, {240, 240, 240}, {240, 240, 240}},
        {"E8y", 0, EFFECT_EXTENDED, 0x83, {48, 48, 48}, {48, 48, 48}},
        {"Pxy up stops at 255", 0xCF, EFFECT_PANNING_SLIDE, 0xF0, {240, 255, 255}, {240, 255, 255}},
        {"Pxy down stops at 0", 0xC0, EFFECT_PANNING_SLIDE, 0x04, {0, 0, 0}, {0, 0, 0}},
        {"volume column slide is not bounded", 0xEF, 0, 0, {143, 158, 173}, {143, 158, 173}},
        {"volume column slide below 0", 0xD0, EFFECT_SET_PANNING, 0x02, {2, 2, 2}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SongShape shape;
        shape.tempo = 3;
        auto built = build_song(shape);
        put(*built, 0, 0, 0, 49, 1, c.volume_column, c.effect, c.param);
        const auto ticks = run_channel0(*built, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(ticks[i].panning, c.pannings[i]) << c.what << " tick " << i;
            EXPECT_EQ(ticks[i].voice_panning, c.voice[i]) << c.what << " tick " << i;
        }
    }
    // The volume column can take the channel panning past 255; the voice stays within 0..255.
    SongShape shape;
    // A tempo of 16 lets row 1's slide run 16 ticks, which is enough to pass 255.
    shape.tempo = 16;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_SET_PANNING, 0xF0);
    put(*built, 0, 1, 0, 0, 0, 0xEF);
    const auto ticks = run_channel0(*built, 32);
    // 240 + 16 * 15 = 480 is kept unclamped on the channel, while the voice receives 255.
    EXPECT_EQ(ticks.back().panning, 240 + 16 * 15);
    EXPECT_EQ(ticks.back().voice_panning, 255);
}

// G08 sets the global volume to 8. On row 1, H05 lowers it by 5 on each later tick: tick 4 gives
// 3, and tick 5 would give -2, which is held at 0.
TEST(GlobalVolume, SlideKeepsMemoryAndBounds) {
    SongShape shape;
    shape.tempo = 3;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_GLOBAL_VOLUME, 0x08);
    put(*built, 0, 1, 0, 0, 0, 0, EFFECT_GLOBAL_VOLUME_SLIDE, 0x05);
    put(*built, 0, 2, 0, 0, 0, 0, EFFECT_GLOBAL_VOLUME_SLIDE, 0x00);
    start_playback(&built->song);
    TraceRecorder recorder;
    run_ticks(&built->song, 9);
    // Ticks 0 to 3 keep 8, because the slide does nothing on row 0 or on row 1's tick 0.
    const int32_t expected[9] = {8, 8, 8, 8, 3, 0, 0, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(recorder.ticks[i].global_volume, expected[i]) << i;
    EXPECT_EQ(built->song.global_volume_slide, 0x05);
}

// E5F changes the finetune of the sample itself, not just the channel. The note already playing on
// row 0 keeps 4608; the note on row 1 picks up the new finetune.
TEST(SetFinetune, ChangesTheSampleForLaterNotes) {
    SongShape shape;
    shape.tempo = 1;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1, 0, EFFECT_EXTENDED, 0x5F);
    put(*built, 0, 1, 0, 49, 1);
    const auto ticks = run_channel0(*built, 2);
    EXPECT_EQ(ticks[0].period, 4608);
    EXPECT_EQ(sample_of(*built, 0)->finetune, 15);
    // With a finetune of 15 the same note sits 7 period units lower.
    EXPECT_EQ(ticks[1].period, 4608 - 7);
}

// Row 0 leaves volume 5 and panning 0x99. Row 1 names instrument 1 without a note.
TEST(Instrument, NamedWithoutNoteResetsWithoutRetrigger) {
    SongShape shape;
    shape.tempo = 1;
    auto built = build_song(shape);
    sample_of(*built, 0)->panning = 40;
    put(*built, 0, 0, 0, 49, 1, 0x10 + 5, EFFECT_SET_PANNING, 0x99);
    put(*built, 0, 1, 0, 0, 1);
    const auto ticks = run_channel0(*built, 2);
    // The sample's defaults come back: volume 64 and panning 40. There is no trigger, and the
    // channel stays on voice 0.
    EXPECT_EQ(ticks[1].volume, 64);
    EXPECT_EQ(ticks[1].panning, 40);
    EXPECT_FALSE(ticks[1].update_flags & UPDATE_TRIGGER);
    EXPECT_EQ(ticks[1].voice, 0);
}

// Instrument 9 does not exist in this built song, so the note falls back to the shared
// empty_sample.
TEST(Instrument, OutsideTheSongPlaysTheEmptySample) {
    SongShape shape;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 9);
    start_playback(&built->song);
    // Planting a bogus pointer in the global empty_sample checks that the tick clears it back to
    // null before use.
    empty_sample.data = reinterpret_cast<int16_t*>(&shape);  // a stale pointer that must not survive
    player_tick(&built->song);
    EXPECT_EQ(channels[0].voice->sample, &empty_sample);
    EXPECT_EQ(empty_sample.data, nullptr);
    EXPECT_EQ(channels[0].voice->volume, 0);
}

// Channel 17 pairs voices 17 and 49, which are 32 apart. A tempo of 1 makes each player_tick a new
// row with a new note.
TEST(VoicePairing, NewNotesAlternateVoicesAndIdleVoicesAreReused) {
    SongShape shape;
    shape.channels = 18;
    shape.tempo = 1;
    auto built = build_song(shape);
    for (int row = 0; row < 3; ++row) put(*built, 0, row, 17, 49, 1);
    start_playback(&built->song);
    // The first note finds voice 17 idle and keeps it.
    player_tick(&built->song);
    EXPECT_EQ(channels[17].voice, &voices[17]);  // an idle voice is not swapped
    voices[17].current_left = 127 * 256;
    voices[17].position = 99;
    // The nonzero level and position set above make voice 17 look busy, so the second note moves
    // to voice 49. That voice is reset, and voice 17 is silenced but left in place.
    player_tick(&built->song);
    EXPECT_EQ(channels[17].voice, &voices[49]);
    EXPECT_EQ(voices[49].index, 49);
    EXPECT_EQ(voices[49].position, 0);
    EXPECT_EQ(voices[49].current_left, 0);
    EXPECT_EQ(voices[49].sample, sample_of(*built, 0));
    EXPECT_EQ(voices[17].volume, 0);
    EXPECT_EQ(voices[17].left_volume, 0);
    EXPECT_EQ(voices[17].right_volume, 0);
    EXPECT_EQ(voices[17].position, 99);  // the old note plays on at zero gain
    EXPECT_EQ(voices[17].index, 17);
    // Voice 49 is now the busy one, so the third note moves back to voice 17.
    player_tick(&built->song);
    EXPECT_EQ(channels[17].voice, &voices[17]);
    voices[17].sample = nullptr;  // the mixer ended it
    put(*built, 0, 3, 17, 49, 1);
    // With its sample cleared, voice 17 counts as idle, so the fourth note stays on it.
    player_tick(&built->song);
    EXPECT_EQ(channels[17].voice, &voices[17]);
    for (int v = 18; v < 32; ++v) EXPECT_EQ(voices[v].sample, nullptr) << v;
    for (int v = 50; v < NUM_VOICES; ++v) EXPECT_EQ(voices[v].sample, nullptr) << v;
}

// update_voice links a channel from the global channels array that has no voice to its own-index
// voice before starting the note.
TEST(VoicePairing, UnlinkedChannelsNeverDereferenceNull) {
    SongShape shape;
    shape.channels = 4;
    auto built = build_song(shape);
    start_playback(&built->song);
    // Clearing the link recreates the state before start_playback. The trigger and volume flags
    // make update_voice start the sample.
    channels[3].voice = nullptr;  // as before any start
    channels[3].update_flags = UPDATE_TRIGGER | UPDATE_VOLUME;
    update_voice(&channels[3], sample_of(*built, 0), &built->song);
    EXPECT_EQ(channels[3].voice, &voices[3]);
    EXPECT_EQ(voices[3].sample, sample_of(*built, 0));
    // A channel that is not an element of the channels array has no voice to link, and
    // update_voice leaves its voice pointer null.
    Channel loose = {};
    loose.update_flags = UPDATE_TRIGGER;
    update_voice(&loose, sample_of(*built, 0), &built->song);
    EXPECT_EQ(loose.voice, nullptr);
}

// With a tempo of 2, each row takes two ticks. With no volume envelope, a key-off silences the
// voice at once instead of letting it fade.
TEST(KeyOff, WithoutVolumeEnvelopeSilencesOnThatTick) {
    SongShape shape;
    shape.tempo = 2;
    auto built = build_song(shape);
    put(*built, 0, 0, 0, 49, 1);
    put(*built, 0, 1, 0, NOTE_KEY_OFF, 0);
    put(*built, 0, 2, 0, 49, 1);
    put(*built, 0, 3, 0, 0, 0, 0, EFFECT_KEY_OFF, 0x33);
    const auto ticks = run_channel0(*built, 8);
    EXPECT_GT(ticks[1].voice_volume, 0);
    // The key-off note on row 1 silences the voice on that row's tick 0, which is song tick 2.
    EXPECT_EQ(ticks[2].voice_volume, 0);
    EXPECT_GT(ticks[5].voice_volume, 0);
    // K33 names tick 0x33, which a two-tick row never reaches. The test still expects silence on
    // row 3's tick 0 (song tick 6), after the row 2 note sounded on tick 5.
    EXPECT_EQ(ticks[6].voice_volume, 0);
}

}  // namespace
