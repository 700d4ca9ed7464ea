// Pattern effects and volume-column commands: their tick-0 and later-tick parts, the
// vibrato and tremolo waveforms, tremor, tone portamento and the retrigger volume table.
#pragma once

#include <cstdint>

#include "module/song.h"
#include "player/channel.h"

// Effect numbers as stored in a cell (A = 10 ... X = 33).
enum : uint8_t {
    EFFECT_ARPEGGIO = 0,
    EFFECT_PORTA_UP = 1,
    EFFECT_PORTA_DOWN = 2,
    EFFECT_TONE_PORTA = 3,
    EFFECT_VIBRATO = 4,
    EFFECT_TONE_PORTA_VOLUME_SLIDE = 5,
    EFFECT_VIBRATO_VOLUME_SLIDE = 6,
    EFFECT_TREMOLO = 7,
    EFFECT_SET_PANNING = 8,
    EFFECT_SAMPLE_OFFSET = 9,
    EFFECT_VOLUME_SLIDE = 10,
    EFFECT_POSITION_JUMP = 11,
    EFFECT_SET_VOLUME = 12,
    EFFECT_PATTERN_BREAK = 13,
    EFFECT_EXTENDED = 14,
    EFFECT_SPEED_TEMPO = 15,
    EFFECT_GLOBAL_VOLUME = 16,
    EFFECT_GLOBAL_VOLUME_SLIDE = 17,
    EFFECT_KEY_OFF = 20,
    EFFECT_ENVELOPE_POSITION = 21,
    EFFECT_PANNING_SLIDE = 25,
    EFFECT_MULTI_RETRIGGER = 27,
    EFFECT_TREMOR = 29,
    EFFECT_EXTRA_FINE_PORTA = 33,
};

// Sub-commands of EFFECT_EXTENDED (the parameter's high nibble).
enum : uint8_t {
    EXTENDED_FINE_PORTA_UP = 0x1,
    EXTENDED_FINE_PORTA_DOWN = 0x2,
    EXTENDED_VIBRATO_WAVEFORM = 0x4,
    EXTENDED_SET_FINETUNE = 0x5,
    EXTENDED_PATTERN_LOOP = 0x6,
    EXTENDED_TREMOLO_WAVEFORM = 0x7,
    EXTENDED_SET_PANNING = 0x8,
    EXTENDED_RETRIGGER = 0x9,
    EXTENDED_FINE_VOLUME_UP = 0xA,
    EXTENDED_FINE_VOLUME_DOWN = 0xB,
    EXTENDED_NOTE_CUT = 0xC,
    EXTENDED_NOTE_DELAY = 0xD,
    EXTENDED_PATTERN_DELAY = 0xE,
};

// Waveform shapes shared by vibrato and tremolo.
enum WaveShape : uint8_t { WAVE_SINE, WAVE_RAMP, WAVE_SQUARE };

// Channel values before a row's cell was processed, put back by the note delay.
struct ChannelSnapshot {
    int32_t period;   // channel period
    int32_t volume;   // channel volume
    int32_t panning;  // channel panning
};

// Amplitude 0..255 of a shape at phase pos (-32..31; other phases are taken modulo 64).
int32_t waveform_amplitude(WaveShape shape, int32_t pos);

// Vibrato shape of the waveforms byte (low nibble: 0 sine, 1 ramp, 2 and 3 square).
WaveShape vibrato_shape(uint8_t waveforms);

// Tremolo shape of the waveforms byte (high nibble: 0 and 3 sine, 1 ramp, 2 square).
WaveShape tremolo_shape(uint8_t waveforms);

// Retrigger volume table: the new volume for kind x (0..15) from volume v, unbounded.
int32_t retrigger_volume(uint8_t kind, int32_t volume);

// Moves period toward porta_target by porta_speed * 4 without passing it; flags frequency.
void tone_porta_step(Channel* channel);

// Assigns the vibrato offset of the current phase to period_offset (phase not advanced).
void vibrato_offset(Channel* channel);

// Advances the vibrato phase by vibrato_speed, wrapping into -32..31.
void advance_vibrato(Channel* channel);

// Sets volume_offset from the tremolo phase, keeping volume + offset within 0..64 where
// volume is in range, then advances the phase; flags volume.
void tremolo_step(Channel* channel);

// Silences this tick when the cycle count is in its off part, then counts on; the count
// returns to 0 at or past tremor_on + tremor_off. Flags volume.
void tremor_step(Channel* channel);

// Tick-0 part of a volume-column byte (0 and unused bytes do nothing).
void volume_column(Channel* channel, uint8_t byte);

// Later-tick part of a volume-column byte.
void volume_column_tick(Channel* channel, uint8_t byte);

// Tick-0 part of the cell's effect, except the song-position effects (B, D, E6, EE, F, G),
// which the row sequencing handles.
void row_effect(Song* song, Channel* channel, const NoteCell& cell, const Instrument* instrument,
                Sample* sample, const ChannelSnapshot& before);

// Later ticks of the current row for all channels; returns at once when the song has no
// channels or the current row has no cells.
void process_tick(Song* song);
