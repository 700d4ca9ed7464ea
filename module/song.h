// The loaded module: song, patterns, instruments and samples.
//
// The XM loader builds these records; the player reads patterns and instruments
// and keeps its position and timing in the Song itself; the mixer reads sample
// frames and loop bounds. Sample data is always signed 16-bit mono frames with
// 8 spare frames after `length`, one of which may be the loop's guard frame.
#pragma once

#include <cstdint>

struct Song;

enum : uint8_t {
    LOOP_NONE = 1,
    LOOP_FORWARD = 2,
    LOOP_PINGPONG = 4,
};

enum : uint8_t { NOTE_KEY_OFF = 255 };

// Bits of Song::flags.
enum : uint16_t { SONG_LINEAR_FREQUENCIES = 1 };   // else the Amiga period table

// Bits of Instrument::volume_type and panning_type.
enum : uint8_t {
    ENVELOPE_ON = 1,
    ENVELOPE_SUSTAIN = 2,
    ENVELOPE_LOOP = 4,
};

constexpr int MAX_CHANNELS = 32;       // channel table size; voices pair as i and i + 32
constexpr int MAX_SAMPLES = 16;        // sample slots per instrument
constexpr int MAX_ENVELOPE_POINTS = 12;
constexpr int SAMPLE_SPARE_FRAMES = 8; // frames allocated past `length`

// Bounds every loaded song keeps; the loader refuses a module outside them.
constexpr int MAX_SONG_LENGTH = 256;   // order positions
constexpr int MAX_PATTERNS = 256;
constexpr int MAX_INSTRUMENTS = 128;
constexpr int MAX_ROWS = 256;          // rows per pattern
constexpr int MIN_BPM = 32;
constexpr int MAX_BPM = 255;

struct NoteCell {
    uint8_t note;        // 0 none, 1..96 C-0..B-7, 255 key off
    uint8_t instrument;  // 0 none, 1..128 (1-based)
    uint8_t volume;      // volume-column byte as stored
    uint8_t effect;      // effect type as stored (A = 10 ... X = 33)
    uint8_t param;       // effect parameter as stored
};
static_assert(sizeof(NoteCell) == 5, "cells are five bytes");

struct Pattern {
    int32_t rows;        // 1..256 after a successful load
    NoteCell* cells;     // rows * num_channels cells, row by row; owned
};

struct EnvelopePoint {
    uint16_t x;          // tick of the point
    uint16_t y;          // value, 0..64 by the format
};

struct Sample {
    int16_t* data;          // length + 8 frames; null when length is 0; owned
    uint32_t length;        // frames
    uint32_t loop_start;    // first frame of the loop
    uint32_t loop_length;   // frames in the loop; never 0 after load
    uint8_t volume;         // default volume, 0..64
    int8_t finetune;        // 1/128 semitone steps
    int32_t panning;        // default panning 0..255
    uint8_t bits;           // width in the file; 16 once loaded
    uint8_t loop_mode;      // LOOP_NONE, LOOP_FORWARD or LOOP_PINGPONG
    int8_t relative_note;   // semitones added to the played note
};

struct Instrument {
    int32_t num_samples;               // 0..16
    Sample* samples[MAX_SAMPLES];      // owned below num_samples, else &empty_sample
    uint8_t keymap[96];                // sample slot per note (entry n serves note n + 1)
    EnvelopePoint volume_envelope[MAX_ENVELOPE_POINTS];
    EnvelopePoint panning_envelope[MAX_ENVELOPE_POINTS];
    uint8_t volume_points;             // 0..12 after load
    uint8_t panning_points;            // 0..12 after load
    uint8_t volume_sustain;
    uint8_t volume_loop_start;
    uint8_t volume_loop_end;
    uint8_t panning_sustain;
    uint8_t panning_loop_start;
    uint8_t panning_loop_end;
    uint8_t volume_type;               // ENVELOPE_ON, ENVELOPE_SUSTAIN, ENVELOPE_LOOP bits
    uint8_t panning_type;              // the same for panning
    uint8_t vibrato_type;              // auto-vibrato waveform 0..3 (others: none)
    uint8_t vibrato_sweep;
    uint8_t vibrato_depth;
    uint8_t vibrato_rate;
    uint16_t fadeout;                  // twice the stored value (16-bit shift)
};

struct Song {
    Pattern* patterns;              // num_patterns records; owned
    Instrument* instruments;        // num_instruments records; owned
    int32_t tick_frames_left;       // output frames before the next tick
    int32_t frames_per_tick;        // output frames per tick at `bpm`
    int16_t song_length;            // order positions played, 1..256
    int16_t restart_position;       // order position after the last one
    int16_t num_channels;           // 1..32
    int32_t num_used_patterns;      // 1 + highest pattern in the played orders
    int32_t num_patterns;           // max(file's pattern count, num_used_patterns)
    int16_t num_instruments;        // 0..128
    uint16_t flags;                 // SONG_LINEAR_FREQUENCIES
    int16_t default_tempo;          // ticks per row at start
    int16_t default_bpm;            // 32..255
    uint8_t orders[256];            // pattern number per order position
    uint8_t initial_global_volume;  // 64
    int32_t global_volume;          // 0..64
    uint8_t global_volume_slide;    // Hxy memory; survives a restart
    int32_t tick;                   // tick within the row
    int32_t tempo;                  // ticks per row
    int32_t bpm;                    // beats per minute
    int32_t row;                    // current row
    int32_t order_position;         // current index into orders
    int32_t extra_ticks;            // pattern delay ticks of this row
    int32_t next_row;               // -1: none pending
    int32_t next_order_position;    // -1: none pending
    void (*tick_callback)(Song*);   // run once per tick by the block renderer
};

// Stands in for a missing sample; every field zero at start (no data, length 0).
extern Sample empty_sample;
// Stands in for an instrument number outside the song's instruments.
extern Instrument empty_instrument;
