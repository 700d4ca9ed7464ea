// The module as the song generator builds it, and its encoding in the XM file layout.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/song_synth.h"

struct XmCell {
    uint8_t note;        // 0 none, 1..96 C-0..B-7, 97 key off
    uint8_t instrument;  // 0 none, 1..128
    uint8_t volume;      // volume-column byte
    uint8_t effect;      // effect type (A = 10 ... R = 27)
    uint8_t param;       // effect parameter
};

struct XmPattern {
    int rows;                   // 1..256
    std::vector<XmCell> cells;  // rows * channels, row by row
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points;  // (tick, value 0..64), at most 12
    int sustain = -1;                                    // point index, -1 for none
    int loop_start = -1;                                 // point index, -1 for no loop
    int loop_end = -1;
};

struct XmInstrument {
    std::string name;                 // up to 22 characters
    std::vector<SynthSample> samples; // 1..16
    std::vector<uint8_t> keymap;      // 96 sample slots, empty: all notes play slot 0
    XmEnvelope volume;
    XmEnvelope panning;
    uint8_t vibrato_type = 0;         // 0 sine, 1 square, 2 ramp down, 3 ramp up
    uint8_t vibrato_sweep = 0;        // ticks to full depth
    uint8_t vibrato_depth = 0;
    uint8_t vibrato_rate = 0;
    uint16_t fadeout = 0;             // as stored; the player uses twice this per tick
};

struct XmModule {
    std::string name;                 // up to 20 characters
    int channels;                     // 1..32
    int restart_position;
    int tempo;                        // ticks per row at start
    int bpm;                          // 32..255
    std::vector<uint8_t> orders;      // 1..256 pattern numbers
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
};

// Encodes the module as an XM file (version 0x0104, linear frequency table, packed
// patterns, delta-coded samples); the same module always gives the same bytes.
std::vector<uint8_t> encode_xm(const XmModule& module);
