// Tempo, pitch, and the walk through orders, rows and ticks.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "player/effects.h"
#include "player/player.h"
#include "song_builder.h"

using namespace player_test;

namespace {

using Position = std::pair<int, int>;  // order position, row

// Order position and row of every row tick recorded.
std::vector<Position> row_starts(const TraceRecorder& recorder) {
    // Keeps only the traces with tick 0, one per row played, so at tempo 1 entry i is the row of
    // tick i.
    std::vector<Position> positions;
    for (const TickTrace& t : recorder.ticks)
        if (t.tick == 0) positions.push_back({t.order_position, t.row});
    return positions;
}

TEST(SetBpm, FramesPerTickIsTheIntegerQuotient) {
    struct Case { int32_t bpm; int32_t frames; };
    // Each frame count is 110250 / bpm by integer division: 110250 / 32 = 3445.3 gives 3445, and
    // 110250 / 125 = 882. A bpm below 1 acts as 1, and one above 110250 still gives one frame.
    const Case cases[] = {
        {32, 3445}, {125, 882}, {255, 432},
        {63, 1750}, {126, 875},          // where a floating-point paraphrase would miss by one
        {1, 110250}, {110250, 1},        // the whole usable range
        {0, 110250}, {-5, 110250}, {200000, 1},  // out of range: bounded, never below one frame
    };
    for (const Case& c : cases) {
        Song song = {};
        set_bpm(&song, c.bpm);
        EXPECT_EQ(song.frames_per_tick, c.frames) << "bpm " << c.bpm;
        EXPECT_GE(song.bpm, 1);
    }
}

TEST(NotePitch, CellNote49GivesTheMiddlePeriodAndFrequency) {
    struct Case { bool linear; int32_t period; uint32_t step_fraction; };
    // Cell note 49 is real note 48. 8363 Hz is below the 44100 output rate, so the integer step is
    // 0 and the whole frequency sits in step_fraction.
    const Case cases[] = {
        {true, 4608, 814485521u},   // 8363 Hz: 8363 * 2^32 / 44100
        {false, 1712, 814388129u},  // 8362 Hz
    };
    for (const Case& c : cases) {
        SongShape shape;
        shape.linear = c.linear;
        auto built = build_song(shape);
        put(*built, 0, 0, 0, 49, 1);
        start_playback(&built->song);
        player_tick(&built->song);
        EXPECT_EQ(channels[0].real_note, 48);
        EXPECT_EQ(channels[0].period, c.period);
        EXPECT_EQ(channels[0].voice->step, 0u);
        EXPECT_EQ(channels[0].voice->step_fraction, c.step_fraction);
    }
}

TEST(NotePitch, LinearPeriodUsesRelativeNoteAndHalfTheFinetune) {
    SongShape shape;
    auto built = build_song(shape);
    Song* song = &built->song;
    struct Case { int32_t real_note; int32_t finetune; int32_t period; };
    // The cases fit 7680 - 64 * note - finetune / 2, with the division rounding toward zero.
    // Finetune 127 takes 63 off 4608 to give 4545, -128 adds 64 for 4672, and -1 halves to 0 and
    // leaves 4608. Note 119 gives 7680 - 7616 = 64.
    const Case cases[] = {{48, 0, 4608}, {48, 127, 4545}, {48, -128, 4672}, {48, -1, 4608}, {0, 0, 7680}, {119, 0, 64}};
    for (const Case& c : cases) EXPECT_EQ(note_period(song, c.real_note, c.finetune), c.period);
}

TEST(AmigaPeriod, FinetuneMovesTowardTheNeighbourNote) {
    struct Case { int32_t note; int32_t finetune; int32_t period; };
    // A positive finetune moves the period toward the next note's and a negative one toward the
    // previous note's. Note 48 at 1712 lies between 1615 and 1813, so 127 lands at 1616 and -128
    // on 1813.
    const Case cases[] = {
        {48, 0, 1712}, {47, 0, 1813}, {49, 0, 1615},
        {48, 127, 1616}, {48, 64, 1664}, {48, -64, 1762}, {48, -128, 1813},
        {0, 0, 27392}, {0, -50, 27992},  // note 0 takes the upper neighbour even when negative
        {24, 16, 6800}, {95, 0, 113}, {95, -16, 113},
    };
    for (const Case& c : cases)
        EXPECT_EQ(amiga_period(c.note, c.finetune), c.period) << c.note << " " << c.finetune;
    // Wild arguments are held, never undefined.
    EXPECT_EQ(amiga_period(INT32_MIN, 0), INT32_MAX);
    EXPECT_EQ(amiga_period(INT32_MAX, INT32_MIN), 0);
}

TEST(UpdateVoice, FrequencyBoundsAndZeroPeriod) {
    struct Case { bool linear; int32_t period; int32_t offset; uint32_t step; uint32_t fraction; };
    // step is the integer part of frequency / 44100 and step_fraction the remainder scaled by 2^32
    // / 44100. At 100 Hz all of it is fraction.
    const uint32_t fraction_100hz = static_cast<uint32_t>((100ull << 32) / 44100);
    const uint32_t max_fraction = static_cast<uint32_t>(((2147483647ull % 44100) << 32) / 44100);
    // Frequencies below 100 Hz, negative ones included, are raised to 100. 4608 + 768 * 8 is eight
    // octaves below the middle period, 8363 / 256 = 32 Hz. The top bound of 2^31 - 1 Hz gives step
    // 2147483647 / 44100 = 48695. Offset 64 is one note in linear mode, from 8363 up to 8860. In
    // Amiga mode, 856 turns 1712 into 2568, giving two thirds of 8362 Hz, 5575.
    const Case cases[] = {
        {false, 200000, 0, 0, fraction_100hz},           // 71 Hz raised to 100
        {false, -1712, 0, 0, fraction_100hz},            // negative frequency raised to 100
        {true, 4608 + 768 * 8, 0, 0, fraction_100hz},    // 32 Hz raised to 100
        {true, -2000000000, 0, 48695, max_fraction},     // held at 2^31 - 1 Hz
        {true, 4608, 64, 0, static_cast<uint32_t>((8860ull << 32) / 44100)},  // offset raises the pitch
        {false, 1712, 856, 0, static_cast<uint32_t>((5575ull << 32) / 44100)},  // and lowers it in Amiga mode
    };
    for (const Case& c : cases) {
        SongShape shape;
        shape.linear = c.linear;
        auto built = build_song(shape);
        start_playback(&built->song);
        Channel* ch = &channels[0];
        ch->period = c.period;
        ch->period_offset = c.offset;
        ch->update_flags = UPDATE_FREQUENCY;
        update_voice(ch, sample_of(*built, 0), &built->song);
        EXPECT_EQ(ch->voice->step, c.step) << c.period;
        EXPECT_EQ(ch->voice->step_fraction, c.fraction) << c.period;
    }
    // A period of 0 with its offset leaves the step alone (no division by zero).
    SongShape shape;
    shape.linear = false;
    auto built = build_song(shape);
    start_playback(&built->song);
    Channel* ch = &channels[0];
    // Period 5 and offset -5 sum to 0, and the step is expected to stay at 1 with no fraction.
    ch->period = 5;
    ch->period_offset = -5;
    ch->update_flags = UPDATE_FREQUENCY;
    update_voice(ch, sample_of(*built, 0), &built->song);
    EXPECT_EQ(ch->voice->step, 1u);
    EXPECT_EQ(ch->voice->step_fraction, 0u);
}

// The mixer lets a silent looping voice's position lag behind until it sounds again: a note
// started or restarted on such a voice starts from its own place, not from where the silence
// would have taken the old note, and a voice left behind keeps its own way.
TEST(UpdateVoice, ANoteOnASilentVoiceStartsAtItsOwnPlace) {
    // Both ways of starting a note are tried, each on a fresh song.
    for (uint8_t flag : {UPDATE_TRIGGER, UPDATE_RESTART}) {
        auto built = build_song(SongShape());
        start_playback(&built->song);
        std::vector<int16_t> frames(1000 + SAMPLE_SPARE_FRAMES, 100);
        Sample looped = {};
        looped.data = frames.data();
        looped.length = looped.loop_length = 1000;
        looped.loop_mode = LOOP_FORWARD;
        Channel* ch = &channels[0];
        Voice* silent = ch->voice;
        silent->sample = &looped;
        silent->position = 10;
        silent->step = 3;
        silent->direction = 1;
        std::vector<float> block(2 * 884);
        mix_voices(block.data(), 884);  // at zero gain the voice only travels: 2 * 884 * 3 frames
        mix_voices(block.data(), 884);
        ch->update_flags = flag;
        update_voice(ch, &looped, &built->song);
        settle_voice_position(ch->voice);
        // However far the silent voice travelled, the new note starts exactly at frame 0.
        EXPECT_EQ(ch->voice->position, 0) << int(flag);
        EXPECT_EQ(ch->voice->position_fraction, 0u) << int(flag);
        if (ch->voice != silent) {  // a trigger moved the channel to the pair voice
            settle_voice_position(silent);
            // The old voice keeps its own travel: 10 + 2 * 884 * 3 = 5314 frames, which the
            // 1000-frame loop wraps to 314.
            EXPECT_EQ(silent->position, (10 + 2 * 884 * 3) % 1000);
        }
    }
}

TEST(Sequencing, BreakAndJumpInBothChannelOrders) {
    struct Case { int jump_channel; int break_channel; Position expected; };
    // Channel order decides the outcome. With the jump in channel 3, after the break in channel 0,
    // the row goes to 0. With the break after the jump, its row 10 stands, since parameter 0x10
    // reads as row 10.
    const Case cases[] = {{3, 0, {5, 0}}, {0, 3, {5, 10}}};
    for (const Case& c : cases) {
        SongShape shape;
        shape.channels = 4;
        shape.pattern_rows = {64, 64};
        shape.orders = {0, 1, 1, 1, 1, 1, 1, 1};
        // Tempo 1 makes the second row start the row right after row 0.
        shape.tempo = 1;
        auto built = build_song(shape);
        put(*built, 0, 0, c.jump_channel, 0, 0, 0, EFFECT_POSITION_JUMP, 0x05);
        put(*built, 0, 0, c.break_channel, 0, 0, 0, EFFECT_PATTERN_BREAK, 0x10);
        start_playback(&built->song);
        TraceRecorder recorder;
        run_ticks(&built->song, 2);
        EXPECT_EQ(row_starts(recorder)[1], c.expected) << "jump in channel " << c.jump_channel;
    }
}

TEST(Sequencing, TargetsOutsideTheSongOrPattern) {
    struct Case { const char* what; uint8_t effect; uint8_t param; std::vector<int> rows; Position expected; };
    // The break parameter is read digit by digit, so 0x31 is row 31 and 0x50 is row 50. A row
    // above 63 or past the next pattern's end starts that pattern at row 0. A jump past the two
    // orders goes to order 0, not to restart position 1.
    const Case cases[] = {
        {"break row above 63", EFFECT_PATTERN_BREAK, 0x99, {64, 64}, {1, 0}},
        {"break row past the next pattern", EFFECT_PATTERN_BREAK, 0x50, {64, 32}, {1, 0}},
        {"break row inside the next pattern", EFFECT_PATTERN_BREAK, 0x31, {64, 32}, {1, 31}},
        {"jump past the song", EFFECT_POSITION_JUMP, 0x07, {64, 64}, {0, 0}},
    };
    for (const Case& c : cases) {
        SongShape shape;
        shape.pattern_rows = c.rows;
        shape.orders = {0, 1};
        shape.tempo = 1;
        auto built = build_song(shape);
        // The effect sits on row 3, so at tempo 1 the fifth row start shows where it led.
        put(*built, 0, 3, 0, 0, 0, 0, c.effect, c.param);
        // A restart position of 1 tells the jump-past-the-end case apart from a wrap to the
        // restart.
        built->song.restart_position = 1;
        start_playback(&built->song);
        TraceRecorder recorder;
        run_ticks(&built->song, 5);
        EXPECT_EQ(row_starts(recorder)[4], c.expected) << c.what;
    }
}

TEST(Sequencing, WalksThroughOrdersAndRows) {
    struct Effect { int pattern, row; uint8_t effect, param; };
    struct Case {
        const char* what;
        std::vector<int> rows;
        std::vector<int> orders;
        int16_t restart;               // restart position
        std::vector<Effect> effects;   // all in channel 0
        int ticks;                     // one tick per row
        std::vector<Position> tail;    // the last row starts recorded
    };
    // Case 3: row 4 sets the loop start, E62 at row 8 sends play back twice, and then row 9
    // follows. Case 4 plays 42 rows of pattern 0, then rows 0 to 2 of pattern 1. Its E61 loops to
    // the remembered row 40, which pattern 1's 8 rows lack, so row 0 plays, only once: 42 + 3 + 4
    // = 49 ticks.
    const Case cases[] = {
        {"a break in the last order wraps to order 0, not to the restart position",
         {4, 4}, {0, 1}, 1, {{1, 0, EFFECT_PATTERN_BREAK, 0x02}}, 6,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {0, 2}}},
        {"the natural end continues at the restart position",
         {2, 2}, {0, 1}, 1, {}, 8,
         {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}, {1, 0}, {1, 1}}},
        {"E60 .. E62 plays rows 4 to 8 three times",
         {16}, {0}, 0, {{0, 4, EFFECT_EXTENDED, 0x60}, {0, 8, EFFECT_EXTENDED, 0x62}}, 21,
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 4}, {0, 5},
          {0, 6}, {0, 7}, {0, 8}, {0, 4}, {0, 5}, {0, 6}, {0, 7}, {0, 8}, {0, 9}, {0, 10}}},
        // The loop start is remembered at row 40 of pattern 0; E61 in an 8-row pattern loops to it.
        {"a loop to a row past the current pattern plays row 0",
         {64, 8}, {0, 1}, 0,
         {{0, 40, EFFECT_EXTENDED, 0x60}, {0, 41, EFFECT_PATTERN_BREAK, 0x00}, {1, 2, EFFECT_EXTENDED, 0x61}}, 49,
         {{1, 0}, {1, 1}, {1, 2}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
    };
    for (const Case& c : cases) {
        SongShape shape;
        shape.pattern_rows = c.rows;
        shape.orders = c.orders;
        shape.tempo = 1;
        auto built = build_song(shape);
        for (const Effect& e : c.effects) put(*built, e.pattern, e.row, 0, 0, 0, 0, e.effect, e.param);
        built->song.restart_position = c.restart;
        start_playback(&built->song);
        TraceRecorder recorder;
        run_ticks(&built->song, c.ticks);
        const std::vector<Position> starts = row_starts(recorder);
        ASSERT_GE(starts.size(), c.tail.size()) << c.what;
        // Compares only the last tail.size() row starts, since the ones before them are plain
        // counting.
        EXPECT_EQ(std::vector<Position>(starts.end() - c.tail.size(), starts.end()), c.tail) << c.what;
    }
}

TEST(Sequencing, PatternDelayAndSpeedZero) {
    {
        SongShape shape;
        auto built = build_song(shape);
        // EE2 repeats row 0 twice, so row 0 spans 18 ticks. The tick counter runs straight to 17
        // instead of restarting with each repeat, and tick 18 begins row 1 at tick 0.
        put(*built, 0, 0, 0, 0, 0, 0, EFFECT_EXTENDED, 0xE2);
        start_playback(&built->song);
        TraceRecorder recorder;
        run_ticks(&built->song, 20);
        int row0_ticks = 0;
        for (const TickTrace& t : recorder.ticks) row0_ticks += t.row == 0 ? 1 : 0;
        EXPECT_EQ(row0_ticks, 18);
        EXPECT_EQ(recorder.ticks[17].tick, 17);
        EXPECT_EQ(recorder.ticks[18].row, 1);
        EXPECT_EQ(recorder.ticks[18].tick, 0);
    }
    {
        SongShape shape;
        auto built = build_song(shape);
        // Speed 0 makes every tick a row tick: tick stays 0 and the row advances on each one.
        put(*built, 0, 0, 0, 0, 0, 0, EFFECT_SPEED_TEMPO, 0x00);
        start_playback(&built->song);
        TraceRecorder recorder;
        run_ticks(&built->song, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(recorder.ticks[i].tick, 0);
            EXPECT_EQ(recorder.ticks[i].row, i);
        }
    }
}

TEST(Sequencing, SpeedTempoAndGlobalVolume) {
    SongShape shape;
    shape.tempo = 1;
    auto built = build_song(shape);
    // 0x1F, below 0x20, sets the speed to 31. 0x20 sets a bpm of 32, which gives 3445 frames per
    // tick as in the SetBpm cases. The global volume of 0x50 is held at 64.
    put(*built, 0, 0, 0, 0, 0, 0, EFFECT_SPEED_TEMPO, 0x1F);
    put(*built, 0, 1, 0, 0, 0, 0, EFFECT_SPEED_TEMPO, 0x20);
    put(*built, 0, 2, 0, 0, 0, 0, EFFECT_GLOBAL_VOLUME, 0x50);
    start_playback(&built->song);
    player_tick(&built->song);
    EXPECT_EQ(built->song.tempo, 31);
    // After the first tick, row 0 has 30 ticks left, so these 31 ticks finish it and start row 1
    // with its effect.
    run_ticks(&built->song, 31);
    EXPECT_EQ(built->song.bpm, 32);
    EXPECT_EQ(built->song.frames_per_tick, 3445);
    run_ticks(&built->song, 31);
    EXPECT_EQ(built->song.global_volume, 64);
}

TEST(Sequencing, EmptySongsAndMissingPatternsReadNoCells) {
    SongShape shape;
    auto built = build_song(shape);
    Song* song = &built->song;
    song->song_length = 0;  // nothing to play: the engine only counts ticks
    start_playback(song);
    run_ticks(song, 20);
    EXPECT_EQ(song->order_position, 0);
    song->song_length = 1;
    song->orders[0] = 9;    // names a pattern that does not exist
    start_playback(song);
    run_ticks(song, 20);
    // No sample reaches channel 0's voice, so no cell was read.
    EXPECT_EQ(channels[0].voice->sample, nullptr);
    EXPECT_EQ(current_pattern(song), nullptr);
}

}  // namespace
