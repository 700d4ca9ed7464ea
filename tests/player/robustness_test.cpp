// Songs of random cells and out-of-format instruments: the player keeps its invariants and
// never reads outside its records (run this in the sanitizer build too).
#include <gtest/gtest.h>

#include <cstdint>

#include "audio/mixer.h"
#include "player/player.h"
#include "song_builder.h"

using namespace player_test;

namespace {

// A small deterministic generator, the same on every machine.
struct Random {
    // A xorshift generator with shifts 13, 17 and 5. A zero state would stay zero; the seeds avoid
    // it because an odd multiplier times 1 to 12 is never 0 modulo 2^32.
    uint32_t state;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Takes bits 11 to 18 of the next value.
    uint8_t byte() { return static_cast<uint8_t>(next() >> 11); }
};

void scramble_instrument(Instrument* instrument, Random* r) {
    // Every point slot is filled, while the counts below run from 0 to 19 and the sustain and loop
    // indices from 0 to 15, so none of them need agree.
    for (int p = 0; p < MAX_ENVELOPE_POINTS; ++p) {
        instrument->volume_envelope[p] = {static_cast<uint16_t>(r->next()), static_cast<uint16_t>(r->next())};
        instrument->panning_envelope[p] = {static_cast<uint16_t>(r->byte()), static_cast<uint16_t>(r->byte())};
    }
    instrument->volume_points = r->byte() % 20;
    instrument->panning_points = r->byte() % 20;
    instrument->volume_sustain = r->byte() % 16;
    instrument->volume_loop_start = r->byte() % 16;
    instrument->volume_loop_end = r->byte() % 16;
    instrument->panning_sustain = r->byte() % 16;
    instrument->panning_loop_start = r->byte() % 16;
    instrument->panning_loop_end = r->byte() % 16;
    // & 7 takes any value of the three low bits. The vibrato fields take any byte, including
    // waveform types above 3.
    instrument->volume_type = r->byte() & 7;
    instrument->panning_type = r->byte() & 7;
    instrument->vibrato_type = r->byte();
    instrument->vibrato_sweep = r->byte();
    instrument->vibrato_depth = r->byte();
    instrument->vibrato_rate = r->byte();
    instrument->fadeout = static_cast<uint16_t>(r->next());
    for (uint8_t& slot : instrument->keymap) slot = r->byte() % 20;
}

TEST(Robustness, RandomCellsAndInstrumentsKeepTheInvariants) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        Random r = {seed * 2654435761u};
        SongShape shape;
        // Uses 1 to 32 channels, two patterns of 1 to 80 rows and one of 3. Tempo 0 to 7 includes
        // speed 0.
        shape.channels = 1 + static_cast<int>(r.next() % 32);
        shape.pattern_rows = {1 + static_cast<int>(r.next() % 80), 1 + static_cast<int>(r.next() % 80), 3};
        shape.orders = {0, 1, 2, 1, 7};  // order 4 names a pattern that does not exist
        shape.instruments = 3;
        shape.linear = seed % 2 == 0;
        shape.tempo = static_cast<int>(r.next() % 8);
        auto built = build_song(shape);
        Song* song = &built->song;
        song->restart_position = 2;
        for (int i = 0; i < 3; ++i) scramble_instrument(&song->instruments[i], &r);
        make_unlooped(*built, 1, 100);
        // Sample 2 gets a ping-pong loop of 56 frames from frame 200 and a random relative note,
        // and sample 0 gets a random finetune.
        sample_of(*built, 2)->loop_mode = LOOP_PINGPONG;
        sample_of(*built, 2)->loop_start = 200;
        sample_of(*built, 2)->loop_length = 56;
        sample_of(*built, 2)->relative_note = static_cast<int8_t>(r.byte());
        sample_of(*built, 0)->finetune = static_cast<int8_t>(r.byte());
        for (int p = 0; p < 3; ++p)
            for (int row = 0; row < song->patterns[p].rows; ++row)
                for (int ch = 0; ch < shape.channels; ++ch) {
                    // Effects run from 0 to 39. Half the cells carry a random note and two thirds
                    // an instrument from 1 to 5, though only three exist. Every volume and
                    // parameter byte is random.
                    const uint8_t effect = r.byte() % 40;
                    put(*built, p, row, ch, r.byte() % 2 ? r.byte() : 0, r.byte() % 3 ? r.byte() % 6 : 0,
                        r.byte(), effect, r.byte());
                }
        start_playback(song);
        // The ramp length and its reciprocal are set together before any mixing.
        volume_ramp_frames = 128;
        volume_ramp_inverse = 1.0f / 128;
        // Each tick mixes 64 stereo frames, whatever frames_per_tick says.
        static float mix[2 * 64];
        for (int tick = 0; tick < 3000; ++tick) {
            player_tick(song);
            mix_voices(mix, 64);
            ASSERT_GE(song->global_volume, 0);
            ASSERT_LE(song->global_volume, 64);
            ASSERT_GE(song->frames_per_tick, 1);
            for (int ch = 0; ch < shape.channels; ++ch) {
                const Channel& c = channels[ch];
                // A channel may only sit on its own voice or on the pair voice 32 above it.
                ASSERT_TRUE(c.voice == &voices[ch] || c.voice == &voices[ch + 32]) << "seed " << seed;
                // The vibrato and tremolo phases stay within -32 to 31, the range the fixtures'
                // sine helper covers. The auto-vibrato phase stays within a byte, the fadeout
                // within 0 to 65536, and the panning within 0 to 255.
                ASSERT_GE(c.vibrato_position, -32);
                ASSERT_LE(c.vibrato_position, 31);
                ASSERT_GE(c.tremolo_position, -32);
                ASSERT_LE(c.tremolo_position, 31);
                ASSERT_GE(c.autovibrato_position, 0);
                ASSERT_LE(c.autovibrato_position, 255);
                ASSERT_GE(c.fadeout_volume, 0);
                ASSERT_LE(c.fadeout_volume, 65536);
                ASSERT_LE(c.voice->panning, 255);
                ASSERT_GE(c.voice->panning, 0);
            }
            // Null while a missing pattern is named, as order 4 does; the row is checked only when
            // a pattern exists.
            const Pattern* pattern = current_pattern(song);
            if (pattern) {
                ASSERT_LT(song->row, pattern->rows);
            }
        }
    }
}

}  // namespace
