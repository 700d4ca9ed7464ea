// Tracker channels and mixer voices: the playback engine's runtime state.
//
// One Channel per song channel remembers everything between ticks; each channel
// drives one of its two Voices (i and i + 32), which the mixer renders. Only the
// feeder thread touches these tables while a song plays.
#pragma once

#include <cstdint>

#include "module/song.h"

enum : uint8_t {
    UPDATE_FREQUENCY = 0x01,
    UPDATE_VOLUME = 0x02,
    UPDATE_PANNING = 0x04,
    UPDATE_TRIGGER = 0x08,
    UPDATE_RESTART = 0x20,
};

constexpr int NUM_VOICES = 256;     // table size
constexpr int MIXED_VOICES = 64;    // voices 0..63 are driven and rendered

struct EnvelopeState {
    int32_t tick;          // envelope time in ticks
    int32_t point;         // index of the point that ends the current segment
    int32_t accumulator;   // current value, 16.16
    int32_t value;         // integer part of accumulator, 0..64 (panning centre 32)
    int32_t slope;         // change of accumulator per tick, 16.16
    uint8_t finished;      // 1 once the last point was reached
};

struct Voice {
    int32_t index;              // own number 0..255
    int32_t volume;             // 0..127, product of all volume factors
    int32_t panning;            // 0..255
    int32_t start_offset;       // frame where the next trigger starts (9xx)
    Sample* sample;             // playing sample; null = idle
    int32_t left_volume;        // target left gain 0..127
    int32_t right_volume;       // target right gain 0..127
    int32_t position;           // integer play position, frames
    uint32_t position_fraction; // fraction, 2^-32 frame
    uint32_t step_fraction;     // step fraction, 2^-32 frame
    uint32_t step;              // integer step, frames per output frame
    int32_t direction;          // 1 forward, 2 backward (ping-pong)
    int32_t ramp_left_target;   // left_volume the running ramp heads for
    int32_t ramp_right_target;
    int32_t current_left;       // applied left gain, 8.8 of the 0..255 scale
    int32_t current_right;
    float ramp_left_step;       // gain change per frame, units of 1/255
    float ramp_right_step;
    int32_t ramp_frames;        // frames left in the ramp; 0 = none
    uint8_t pitch_known;        // 1 once pitch_frequency holds the linear pitch of pitch_steps
    int64_t pitch_steps;        // exponent steps of the last linear pitch worked out
    int64_t pitch_frequency;    // its frequency in Hz
    uint64_t inverse_of;        // the mixer's: 32.32 step that step_inverse belongs to; 0 = none
    uint64_t step_inverse;      // 2^64 / inverse_of, rounded down
    uint64_t silent_travel;     // the mixer's: 32.32 distance a silent looping voice has moved
                                // since position was last brought up to date; whoever sets
                                // position sets this to 0
};

struct Channel {
    uint8_t note;                  // 0..95, cell note - 1
    uint8_t update_flags;          // UPDATE_* for update_voice this tick
    Voice* voice;                  // voice i or i + 32
    int32_t period;                // current period, after slides
    int32_t volume;                // 0..64 as a rule (Cxx may leave it above)
    int32_t panning;               // 0 right .. 255 left; slides may leave the range
    int32_t volume_offset;         // tremolo / tremor change for this tick
    int32_t period_offset;         // vibrato / arpeggio / auto-vibrato for this tick
    EnvelopeState volume_env;
    EnvelopeState panning_env;
    int32_t fadeout_volume;        // 0..65536
    int32_t autovibrato_position;  // 0..255
    int32_t autovibrato_sweep;     // ticks since note start, capped at vibrato_sweep
    uint8_t key_off;               // 1 once the key is released
    uint8_t instrument;            // 0-based instrument number
    uint8_t real_note;             // cell note + relative note - 1, modulo 256
    int32_t note_period;           // period of the last written note
    uint8_t last_effect;           // effect of the last row's cell
    int32_t sample_offset;         // 9xx memory
    uint8_t porta_down_speed;      // 2xx memory
    uint8_t porta_up_speed;        // 1xx memory
    uint8_t xfine_porta_down;      // X2y memory
    uint8_t xfine_porta_up;        // X1y memory
    uint8_t volume_slide;          // Axy / 5xy / 6xy memory
    uint8_t panning_slide;         // Pxy memory
    uint8_t retrig_volume;         // x of Rxy
    uint8_t retrig_interval;       // y of Rxy
    int32_t porta_target;          // tone portamento target period
    uint8_t porta_speed;           // 3xx memory
    int8_t vibrato_position;       // -32..31
    uint8_t vibrato_speed;
    uint8_t vibrato_depth;         // 0..15
    int8_t tremolo_position;       // -32..31
    uint8_t tremolo_speed;
    uint8_t tremolo_depth;         // 0..15
    uint8_t tremor_count;
    uint8_t tremor_on;             // x + 1
    uint8_t tremor_off;            // y + 1
    int32_t loop_row;              // E60 row
    int32_t loop_count;            // E6y loops left
    uint8_t waveforms;             // low nibble vibrato, high nibble tremolo
    uint8_t fine_volume_slide;     // EAy / EBy memory
    uint8_t fine_porta_up;         // E1y memory
    uint8_t fine_porta_down;       // E2y memory
};

extern Channel channels[MAX_CHANNELS];
extern Voice voices[NUM_VOICES];

// Clears all voices (index = position, step = 1) and the song's channels
// (channel i drives voice i). Run only while no feeder thread renders.
void reset_playback_state(Song* song);
