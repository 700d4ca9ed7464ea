// Sample synthesis for the built-in song: integer arithmetic only, so every machine
// produces the same frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum SampleLoop : uint8_t { SYNTH_LOOP_NONE = 0, SYNTH_LOOP_FORWARD = 1, SYNTH_LOOP_PINGPONG = 2 };

struct SynthSample {
    std::string name;            // up to 22 characters
    std::vector<int16_t> frames; // -128..127 for 8-bit samples, full range for 16-bit ones
    bool sixteen_bit;            // stored with 16-bit deltas
    SampleLoop loop;
    uint32_t loop_start;         // frames
    uint32_t loop_length;        // frames; 0 without loop
    uint8_t volume;              // default volume 0..64
    int8_t finetune;             // 1/128 semitone
    uint8_t panning;             // default panning 0..255
    int8_t relative_note;        // semitones added to the played note
};

// Sine of a 32-bit phase (a full turn is 2^32), -32767..32767, linearly interpolated
// from a table built by an integer Taylor series.
int32_t sine_at(uint32_t phase);

// The song's samples; each call builds the same frames.
SynthSample make_pulse_lead();   // 8-bit pulse with width sweep, forward loop
SynthSample make_saw_lead();     // 16-bit band-limited saw cycle, forward loop
SynthSample make_soft_pad();     // 16-bit detuned soft chord voice, ping-pong loop
SynthSample make_bell();         // 16-bit struck bell, forward loop on its harmonic tail
SynthSample make_bass();         // 8-bit half cycle of an even wave, ping-pong loop
SynthSample make_chip_square();  // 8-bit square cycle, forward loop
SynthSample make_kick();         // 16-bit falling sine thump, no loop
SynthSample make_snare();        // 8-bit noise and tone, no loop
SynthSample make_hat();          // 8-bit bright noise, no loop
SynthSample make_crash();        // 8-bit long bright noise, no loop
SynthSample make_sleigh_bells(); // 8-bit cluster of small jingles, no loop
