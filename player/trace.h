// Per-tick trace of the player for tests and tools. With no hook installed the player
// only tests one pointer per tick.
#pragma once

#include <cstdint>

#include "module/song.h"
#include "player/channel.h"

// One channel after its update_voice on a tick.
struct TraceChannel {
    int32_t period;          // channel period, in the song's unit
    int32_t period_offset;   // vibrato / arpeggio / auto-vibrato offset of this tick
    int32_t volume;          // channel volume
    int32_t volume_offset;   // tremolo / tremor offset of this tick
    int32_t panning;         // channel panning
    int32_t fadeout_volume;  // 0..65536
    int32_t volume_envelope; // volume envelope value, 0..64
    int32_t panning_envelope;// panning envelope value, 0..64 (centre 32)
    uint8_t update_flags;    // UPDATE_* handed to update_voice this tick
    int32_t voice;           // index of the voice in use, 0..63
    int32_t voice_volume;    // that voice's volume, 0..127 for in-range inputs
    int32_t voice_panning;   // that voice's panning, 0..255
    uint32_t step;           // that voice's integer step
    uint32_t step_fraction;  // that voice's step fraction, 2^-32
};

// The song position of one tick and its channels.
struct TickTrace {
    int32_t order_position;  // order position of the tick
    int32_t row;             // row of the tick
    int32_t tick;            // tick within the row, from 0
    int32_t global_volume;   // 0..64
    int32_t num_channels;    // channels filled in, 0..32
    TraceChannel channels[MAX_CHANNELS];
};

// Called once at the end of every tick; user is the pointer given with the hook.
using TraceHook = void (*)(const TickTrace* trace, void* user);

// Installs the hook (null removes it). Only while no feeder thread renders.
void set_trace_hook(TraceHook hook, void* user);

// Reports the tick that just ran to the installed hook; does nothing without one.
void trace_tick(const Song* song);
